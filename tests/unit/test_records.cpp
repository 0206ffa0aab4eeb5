// Registries that keep what the script defines, before any GL work happens.

#include "TestSupport.h"
#include "Jukebox.h"
#include "Poem.h"
#include "resources/Image.h"
#include "resources/MeshManager.h"
#include "resources/TextureManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace democore;

// Exercises three kinds of store by direct calls, without a script: texture settings and images,
// mesh materials and settings, and the word styles and songs of the poetry disk. The texture and
// mesh managers are shared by the whole process, so their tests empty them at the start and again
// at the end; otherwise a record left behind would spoil the null lookups that open each test. The
// poem and jukebox tests use local objects and need no clearing. Where messages matter, a
// LogCapture made before the calls collects them for an exact comparison.
TEST(TextureRecords, SettingsDefaultsAndReplacement) {
    TextureManager& textures = TextureManager::instance();
    textures.clear();
    const TextureSettings defaults;
    EXPECT_TRUE(defaults.upload);
    EXPECT_FALSE(defaults.retain);
    EXPECT_EQ(defaults.glFilter(), kGLLinear);
    EXPECT_EQ(defaults.glWrap(), kGLRepeat);
    EXPECT_FALSE(defaults.mipmap);

    // An unknown name gives null and not a record of defaults, so a caller can tell the two apart.
    EXPECT_EQ(textures.getTextureSettings("a.png"), nullptr);
    TextureSettings nearest;
    nearest.filter = false;
    textures.setTextureSettings("a.png", nearest);
    const TextureSettings* stored = textures.getTextureSettings("a.png");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->glFilter(), kGLNearest);
    // A second registration overwrites the record where it stands.
    textures.setTextureSettings("a.png", defaults);
    // Equal addresses mean that a pointer fetched before the second call still works and, as the
    // next check shows, reads the new values.
    EXPECT_EQ(textures.getTextureSettings("a.png"), stored);
    EXPECT_EQ(*stored, defaults);
    textures.clear();
}

TEST(TextureRecords, BlankImagesAndTheRegistry) {
    testsupport::LogCapture log;
    TextureManager& textures = TextureManager::instance();
    textures.clear();
    EXPECT_EQ(textures.getImage("rt"), nullptr);
    // A missing image is silent, unlike a missing material, which is logged.
    EXPECT_TRUE(log.lines.empty());

    std::unique_ptr<Image> image = createBlankImage(4, 2);
    ASSERT_NE(image, nullptr);
    // 4 x 2 pixels at 4 bytes each make 32 bytes.
    EXPECT_EQ(image->pixels.size(), 32u);
    EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(), [](uint8_t b) { return b == 0; }));
    textures.setImage("rt", std::move(image));
    ASSERT_NE(textures.getImage("rt"), nullptr);
    // Releasing drops the pixel bytes alone: the entry stays registered and keeps its size.
    textures.getImage("rt")->releasePixels();
    EXPECT_FALSE(textures.getImage("rt")->hasPixels());
    EXPECT_EQ(textures.getImage("rt")->width, 4);

    // One bad side is enough to refuse: a zero, a negative, and one past the limit, each beside a
    // valid side.
    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {kMaxBlankImageSide + 1, 1}}) {
        log.clear();
        EXPECT_EQ(createBlankImage(w, h), nullptr);
        EXPECT_EQ(log.lines, std::vector<std::string>{"createBlankImage - unusable image size " +
                                                      std::to_string(w) + "x" + std::to_string(h) + "!"});
    }
    textures.clear();
}

TEST(MeshRecords, MaterialsAndSettings) {
    testsupport::LogCapture log;
    MeshManager& meshes = MeshManager::instance();
    meshes.clear();
    const Material m;
    EXPECT_EQ(m.diffuse, Color4(1, 1, 1, 1));
    EXPECT_EQ(m.ambient, Color4(1, 1, 1, 1));
    EXPECT_EQ(m.specular, Color4(0, 0, 0, 1));
    EXPECT_EQ(m.emission, Color4(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(m.shininess, 1.0f);

    EXPECT_EQ(meshes.getMaterial("chrome"), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Cannot find material chrome!"});
    meshes.setMaterial("chrome", m);
    EXPECT_NE(meshes.getMaterial("chrome"), nullptr);

    const MeshSettings s;
    EXPECT_TRUE(s.usevbo);
    EXPECT_FALSE(s.retain || s.usefacenormals || s.calculatenormals || s.autotexture);
    EXPECT_EQ(meshes.getMeshSettings("cube.obj"), nullptr);
    meshes.setMeshSettings("cube.obj", s);
    EXPECT_NE(meshes.getMeshSettings("cube.obj"), nullptr);
    meshes.clear();
}

TEST(PoemRecords, WordStylesAreExactAndAddUp) {
    poemdisk::Poem poem;
    poemdisk::PoemView& view = poem.view();
    EXPECT_EQ(view.poem(), &poem);
    view.setWordStyle("kuu", Color3(1, 0, 0));
    // Each overload writes one property and leaves the others, so the colour set above survives
    // these two calls.
    view.setWordStyle("kuu", poemdisk::WordAttribute::Z, 2.0f);
    view.setWordStyle("kuu", poemdisk::WordAttribute::Alpha, 0.5f);
    const poemdisk::WordStyle style = view.wordStyle("kuu");
    EXPECT_EQ(style.colour, Color3(1, 0, 0));
    EXPECT_FLOAT_EQ(style.z, 2.0f);
    EXPECT_FLOAT_EQ(style.alpha, 0.5f);
    for (const char* other : {"Kuu", "kuu,", "kuut"})
        EXPECT_EQ(view.wordStyle(other), poemdisk::WordStyle{});
}

TEST(PoemRecords, JukeboxNumbersSongsInOrder) {
    testsupport::LogCapture log;
    poemdisk::Jukebox jukebox;
    for (const char* title : {"First", "Second"}) {
        auto song = std::make_unique<poemdisk::SongInfo>();
        song->title = title;
        jukebox.addSong(std::move(song));
    }
    // The index is the place in songs(), counted from 0, so the second song is logged as 1 and
    // found at [1].
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"adding song First to index 0", "adding song Second to index 1"}));
    EXPECT_EQ(jukebox.songs()[1]->title, "Second");
}
