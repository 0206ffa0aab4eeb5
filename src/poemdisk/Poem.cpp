/*
 * Stores the looks of single words and loads a poem's lines from its text file.
 */
#include "poemdisk/Poem.h"

#include "core/Log.h"
#include "resources/FileHelpers.h"

namespace poemdisk {

void PoemView::setWordStyle(const std::string& word, WordAttribute attribute, float value) {
    // The lookup creates a default entry for a new word, so setting only Z leaves alpha at 1 and
    // the colour white.
    WordStyle& style = styles_[word];
    if (attribute == WordAttribute::Z)
        style.z = value;
    else
        style.alpha = value;
}

void PoemView::setWordStyle(const std::string& word, const democore::Color3& colour) {
    styles_[word].colour = colour;
}

WordStyle PoemView::wordStyle(const std::string& word) const {
    auto it = styles_.find(word);
    // Using find keeps a mere query from adding an entry.
    return it == styles_.end() ? WordStyle{} : it->second;
}

bool Poem::readText() {
    const std::string path = "data/poems/" + filename;
    democore::logMessage("reading text " + path);
    lines.clear();
    return democore::readLines(path, lines, false);
}

} // namespace poemdisk
