/*
 * Draws a flat test colour whose value depends on the path that drew it. SolidProgram returns a
 * new SolidPrimitive from each draw; the primitive has no fields, so the GL objects live in
 * PrimitiveStorage as a GlObjects value. prepare must fill that storage before render can draw,
 * while render_software needs no setup and ignores it.
 */
#pragma once
// A shader-element program for tests: OpenGL fills its bounds with one colour
// through a GLSL 330 program, the software path with another, so a frame
// shows which path drew it.

#include <mesk/ui/shader.hpp>

#include <QOpenGLExtraFunctions>

#include <optional>
#include <utility>

namespace mesk::ui::test {

inline constexpr Color kGpuColor = Color::rgb(0, 1, 0);
inline constexpr Color kSoftwareColor = Color::rgb(0, 0, 1);

struct GlObjects {
    GLuint program = 0;
    GLuint vao = 0;
};

class SolidPrimitive final : public Primitive {
public:
    void prepare(GpuContext& gpu, PrimitiveStorage& storage, const Rect&, const Viewport&) override {
        // Later calls find the stored objects and stop here, so shaders are compiled once per
        // storage, not once per primitive or frame.
        if (storage.get<GlObjects>()) return;
        auto& f = gpu.gl();
        const char* vs = "#version 330 core\n"
                         "void main() {\n"
                         "  vec2 p = vec2(float((gl_VertexID & 1) * 2 - 1), float((gl_VertexID >> 1) * 2 - 1));\n"
                         "  gl_Position = vec4(p, 0.0, 1.0);\n"
                         "}\n";
        const char* fs = "#version 330 core\n"
                         "uniform vec4 color;\n"
                         "out vec4 frag;\n"
                         "void main() { frag = color; }\n";
        GlObjects o;
        GLuint v = f.glCreateShader(GL_VERTEX_SHADER);
        f.glShaderSource(v, 1, &vs, nullptr);
        f.glCompileShader(v);
        GLuint fr = f.glCreateShader(GL_FRAGMENT_SHADER);
        f.glShaderSource(fr, 1, &fs, nullptr);
        f.glCompileShader(fr);
        o.program = f.glCreateProgram();
        f.glAttachShader(o.program, v);
        f.glAttachShader(o.program, fr);
        f.glLinkProgram(o.program);
        // An attached shader is only marked for deletion here; GL keeps it until the program lets
        // go of it.
        f.glDeleteShader(v);
        f.glDeleteShader(fr);
        // The core profile refuses to draw without a bound vertex array, even though this one has
        // no attributes.
        f.glGenVertexArrays(1, &o.vao);
        storage.store(o);
    }
    void render(GpuContext& gpu, PrimitiveStorage& storage, const PhysicalRect&) override {
        auto* o = storage.get<GlObjects>();
        if (!o) return;
        auto& f = gpu.gl();
        // Blending would mix in what lies below, and the tests need the exact colour.
        f.glDisable(GL_BLEND);
        f.glUseProgram(o->program);
        f.glUniform4f(f.glGetUniformLocation(o->program, "color"), kGpuColor.r, kGpuColor.g, kGpuColor.b, kGpuColor.a);
        f.glBindVertexArray(o->vao);
        // The vertex shader turns IDs 0 to 3 into the corners (-1,-1), (1,-1), (-1,1) and (1,1),
        // so the strip fills the current viewport without a vertex buffer.
        f.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        f.glBindVertexArray(0);
        f.glUseProgram(0);
    }
    void render_software(SoftwareTarget& t, PrimitiveStorage&, const Rect&) override {
        for (int y = t.clip.y; y < t.clip.y + t.clip.height; ++y)
            for (int x = t.clip.x; x < t.clip.x + t.clip.width; ++x) {
                // The stride counts bytes per row, and a pixel takes four.
                std::uint8_t* p = t.pixels + static_cast<std::size_t>(y) * t.stride + static_cast<std::size_t>(x) * 4;
                // These bytes repeat kSoftwareColor by hand, so change both together.
                p[0] = 0;
                p[1] = 0;
                p[2] = 255;
                p[3] = 255;
            }
    }
};

struct SolidProgram {
    struct State {};
    std::shared_ptr<Primitive> draw(const State&, Cursor, const Rect&) const { return std::make_shared<SolidPrimitive>(); }
    std::pair<Status, std::optional<int>> update(State&, const Event&, const Rect&, Cursor) const {
        return {Status::Ignored, std::nullopt};
    }
};

}  // namespace mesk::ui::test
