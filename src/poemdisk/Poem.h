#pragma once
// A poem of the poetry disk: its title, text file and lines, and the view that holds
// the per-word looks.

#include "math/Color3.h"

#include <map>
#include <string>
#include <vector>

namespace poemdisk {

class Poem;

// The look of every occurrence of one exact word.
struct WordStyle {
    float z = 0.0f;
    float alpha = 1.0f;
    democore::Color3 colour{1.0f, 1.0f, 1.0f};

    bool operator==(const WordStyle&) const = default;
};

enum class WordAttribute { Z, Alpha };

class PoemView {
  public:
    explicit PoemView(Poem* poem) : poem_(poem) {}

    // Styles are keyed by the exact word (case and punctuation included). A word's
    // style starts from the defaults; each call changes only the attribute it names,
    // so several script lines for one word add up.
    void setWordStyle(const std::string& word, WordAttribute attribute, float value);
    void setWordStyle(const std::string& word, const democore::Color3& colour);

    // The style of the word, or the defaults when it has none.
    WordStyle wordStyle(const std::string& word) const;
    const std::map<std::string, WordStyle>& styles() const { return styles_; }
    Poem* poem() const { return poem_; }

  private:
    Poem* poem_;
    std::map<std::string, WordStyle> styles_;
};

class Poem {
  public:
    Poem() : view_(this) {}
    Poem(const Poem&) = delete;
    Poem& operator=(const Poem&) = delete;

    // Reads data/poems/<filename> into the lines, keeping their case; logs
    // "reading text " + path. A file that cannot be read leaves no lines.
    bool readText();

    std::string title;
    std::string filename;
    std::vector<std::string> lines;

    PoemView& view() { return view_; }
    const PoemView& view() const { return view_; }

  private:
    PoemView view_;
};

} // namespace poemdisk
