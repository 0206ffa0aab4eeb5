# The Windows half of orvi-package, sourced by it once the production is built for Windows
# and its data staged in $pkg/data: pack_windows adds the program and the DLLs it needs and
# writes the zip, its checksum and the README beside it. It reads orvi-package's variables
# (name, title, folder, pkg, program, mingw_prefix, keys, out, dir).

# DLLs every Windows (10 and 11) has: never shipped, the system's own must be used.
windows_system_dll() {
  case "${1,,}" in
    kernel32.dll|user32.dll|gdi32.dll|opengl32.dll|glu32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll) return 0 ;;
    comctl32.dll|comdlg32.dll|gdiplus.dll|imm32.dll|winmm.dll|version.dll|setupapi.dll|cfgmgr32.dll|hid.dll) return 0 ;;
    ws2_32.dll|psapi.dll|shlwapi.dll|uxtheme.dll|dwmapi.dll|dinput8.dll|dxgi.dll|d3d9.dll|d3d11.dll|d3d12.dll) return 0 ;;
    msvcrt.dll|ucrtbase.dll|api-ms-win-*.dll|bcrypt.dll|crypt32.dll|secur32.dll|rpcrt4.dll|userenv.dll) return 0 ;;
    iphlpapi.dll|winspool.drv|mpr.dll|ntdll.dll|xinput1_4.dll|avrt.dll|mmdevapi.dll) return 0 ;;
  esac
  return 1
}
windows_needs() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }
# crlf FILE: Windows line ends, for Notepad.
crlf() { sed -i 's/\r$//; s/$/\r/' "$1"; }

pack_windows() {
  cp "$program" "$pkg/$name.exe"
  x86_64-w64-mingw32-strip --strip-unneeded "$pkg/$name.exe"

  # The dependencies' DLLs, from the prefix the engine was built against, and theirs in turn.
  local -A seen=()
  local queue=("$pkg/$name.exe") bundled=() file dll source
  while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"; queue=("${queue[@]:1}")
    for dll in $(windows_needs "$file"); do
      windows_system_dll "$dll" && continue
      [ -n "${seen[${dll,,}]:-}" ] && continue
      seen["${dll,,}"]=1
      source="$(find "$mingw_prefix/bin" -maxdepth 1 -iname "$dll" -print -quit)"
      [ -n "$source" ] || fail "cannot find $dll (needed by ${file##*/}) in $mingw_prefix/bin"
      cp "$source" "$pkg/${source##*/}"
      x86_64-w64-mingw32-strip --strip-unneeded "$pkg/${source##*/}"
      bundled+=("${source##*/}")
      queue+=("$pkg/${source##*/}")
    done
  done

  cat >"$pkg/README.txt" <<EOF
$title ($folder) for Windows x86-64

HOW TO RUN
Unpack the zip anywhere (a read-only folder or stick is fine) and start $name.exe. A
dialog asks for the display mode and Fullscreen / Sound; Enter (the "+" button) starts
with the defaults, Escape cancels.

KEYS
$keys

WHAT IT NEEDS
- 64-bit Windows 10 or 11.
- The graphics card maker's driver (NVIDIA, AMD or Intel) with OpenGL 2.1 or newer:
  Windows's own display driver has only OpenGL 1.1, and a box then says so.
Everything else is beside the program: $(printf '%s ' "${bundled[@]}")
It writes only its log: log.txt beside the data, or, where that cannot be written,
$name-log.txt in the user's temporary folder (%TEMP%).
EOF
  crlf "$pkg/README.txt"

  echo "orvi-package: bundled ${#bundled[@]} DLLs: ${bundled[*]}"
  mkdir -p "$out"
  local archive="$out/$folder-windows-x86_64.zip" mtime
  mtime="@${SOURCE_DATE_EPOCH:-$(git -C "$dir" log -1 --format=%ct 2>/dev/null || date +%s)}"
  # The same files give the same zip: fixed times, names in order, no extra fields.
  find "$pkg" -exec touch -h -d "$mtime" {} +
  rm -f "$archive.part"
  (cd "$stage" && find "$folder" -print | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$archive.part")
  mv "$archive.part" "$archive"
  (cd "$out" && sha256sum "${archive##*/}" >"${archive##*/}.sha256")
  cp "$pkg/README.txt" "$out/$folder-README-windows.txt"
  echo "orvi-package: wrote $archive ($(du -h "$archive" | cut -f1)), ${archive##*/}.sha256, $folder-README-windows.txt"
}
