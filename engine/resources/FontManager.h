#pragma once
// The registry of bitmap fonts by name.

#include "resources/Font.h"

#include <map>
#include <memory>
#include <string>

namespace democore {

class FontManager {
  public:
    static FontManager& instance();

    void clearFonts();
    // Reads the description file and registers the font (replacing one of that name).
    // Logs and registers nothing when the file cannot be read.
    void addFont(const std::string& name, const std::string& file, const std::string& texture);
    // The font of that name, or null (logged).
    Font* getFont(const std::string& name);

    // The integer after the first "=" of a token ("x=12"), or of the whole token; -1
    // (logged) when there is none.
    static int parseNumberToken(const std::string& token);

    const std::map<std::string, std::unique_ptr<Font>>& fonts() const { return fonts_; }

  private:
    FontManager() = default;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
};

} // namespace democore
