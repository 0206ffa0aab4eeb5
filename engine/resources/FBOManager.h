#pragma once
// Render targets: seven square framebuffer objects (2048 down to 32), each with its own
// depth renderbuffer, and a 1024 depth framebuffer with a colour and a depth texture.
// A texture is rendered into by attaching it to the framebuffer object of its size.

#include <array>
#include <cstdint>
#include <string>

namespace democore {

class FBOManager {
  public:
    static constexpr int kSizes = 7;
    // Framebuffer sizes in the order of the objects.
    static constexpr std::array<int, kSizes> kSizeOrder{2048, 1024, 512, 256, 128, 64, 32};

    // Creates every object and logs the GL strings. Ends the process (code 0) when
    // framebuffer objects are unsupported.
    void init();
    bool isInitialized() const { return initialized_; }

    // Logs a line naming the bound framebuffer's status when it is not complete.
    void checkFBOStatus(const std::string& label);
    // That line for a status (empty for complete).
    static std::string statusMessage(uint32_t status, const std::string& label);

    void bindTextureFBO32(uint32_t texture) { bindTextureFBO(32, texture); }
    void bindTextureFBO64(uint32_t texture) { bindTextureFBO(64, texture); }
    void bindTextureFBO128(uint32_t texture) { bindTextureFBO(128, texture); }
    void bindTextureFBO256(uint32_t texture) { bindTextureFBO(256, texture); }
    void bindTextureFBO512(uint32_t texture) { bindTextureFBO(512, texture); }
    void bindTextureFBO1024(uint32_t texture) { bindTextureFBO(1024, texture); }
    void bindTextureFBO2048(uint32_t texture) { bindTextureFBO(2048, texture); }
    // The framebuffer object of `size` (one of kSizeOrder) with `texture` as colour
    // attachment; viewport size × size. False for a size without an object.
    bool bindTextureFBO(int size, uint32_t texture);
    static bool hasSize(int size);

    void bindDepthTextureFBO1024();
    // Back to the screen framebuffer, viewport over the whole drawable.
    void unbindFBO();
    // What "the screen" is: the window (0), or a capture's off-screen framebuffer of the
    // window's size.
    void setScreenFramebuffer(uint32_t framebuffer) { screenFramebuffer_ = framebuffer; }
    uint32_t screenFramebuffer() const { return screenFramebuffer_; }

    // A colour texture of that size for drawing a target into itself through a second
    // picture (made on first use, kept with the framebuffers); 0 for a size without an
    // object.
    uint32_t scratchTexture(int size);

    uint32_t depthTexture() const { return depthTexture_; }
    uint32_t depthColourTexture() const { return depthColourTexture_; }

  private:
    std::array<uint32_t, kSizes> framebuffers_{};
    std::array<uint32_t, kSizes> depthRenderbuffers_{};
    std::array<uint32_t, kSizes> scratchTextures_{};
    uint32_t depthFramebuffer_ = 0;
    uint32_t depthColourTexture_ = 0;
    uint32_t depthTexture_ = 0;
    uint32_t screenFramebuffer_ = 0;
    bool initialized_ = false;
};

} // namespace democore
