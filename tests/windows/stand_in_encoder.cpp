// A stand-in for ffmpeg.exe in the Wine tests of orvi-capture.exe: reads its standard
// input to the end and writes, into the file named by its last argument, how many bytes
// came and the arguments it was given (one a line). Exits 0.

#include <cstdio>
#include <fcntl.h>
#include <io.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    _setmode(_fileno(stdin), _O_BINARY);
    static char buffer[1 << 16];
    unsigned long long total = 0;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        total += n;
    std::FILE* out = std::fopen(argv[argc - 1], "wb");
    if (!out) return 3;
    std::fprintf(out, "bytes %llu\n", total);
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    return std::fclose(out) == 0 ? 0 : 4;
}
