#pragma once
// The pieces of the 3D scene: vectors, transforms, lights and the primitive lists the game
// builds its models from. Plain data: the game writes vertices and colours into the arrays
// directly, and only the renderer (Graphics3D) turns them into pictures.

#include <cstddef>
#include <cstdint>
#include <vector>

class Vector3D {
public:
    float m_x = 0, m_y = 0, m_z = 0;
    Vector3D() = default;
    Vector3D(float x, float y, float z) : m_x(x), m_y(y), m_z(z) {}
};

// A translation followed by a rotation of m_fRotateA degrees about an axis; all zero means
// neither.
class Transform {
public:
    float m_fTranslateX = 0, m_fTranslateY = 0, m_fTranslateZ = 0;
    float m_fRotateX = 0, m_fRotateY = 0, m_fRotateZ = 0, m_fRotateA = 0;

    void translate(float x, float y, float z) {
        m_fTranslateX = x;
        m_fTranslateY = y;
        m_fTranslateZ = z;
    }
    void rotate(float x, float y, float z, float angle) {
        m_fRotateX = x;
        m_fRotateY = y;
        m_fRotateZ = z;
        m_fRotateA = angle;
    }
    // Puts the camera at position looking at target, applied at once to the renderer's current
    // model-view matrix (set up by setParallelView); the transform keeps nothing.
    void lookAt(const Vector3D& position, const Vector3D& target, const Vector3D& up);
};

// A white light: ambient, or directional shining along m_v. Its colour is not kept.
class Light {
public:
    static constexpr int AMBIENT = 128;
    static constexpr int DIRECTIONAL = 129;
    int m_iMode = AMBIENT;
    float m_fIntensity = 0;
    Vector3D m_v;

    void setMode(int mode) { m_iMode = mode; }
    void setIntensity(float intensity) { m_fIntensity = intensity; }
    void setVector(const Vector3D& v) { m_v = v; }
    void setColor(int) {}
};

// A list of m_iCnt lines, triangles or quads with integer vertices, one colour each and,
// optionally, one normal each (fixed point, 4096 = 1).
class DrawableObject3D {
public:
    int m_iCnt = 0;
    int m_iType = 0;
    std::vector<int32_t> m_color;
    std::vector<int32_t> m_normal;  // empty when the object has no normals
    std::vector<int32_t> m_vertex;
};

class Primitive : public DrawableObject3D {
public:
    static constexpr int PRIMITIVE_LINES = 2;
    static constexpr int PRIMITIVE_TRIANGLES = 3;
    static constexpr int PRIMITIVE_QUADS = 4;
    static constexpr int COLOR_PER_PRIMITIVE = 0x400;
    static constexpr int COLOR_PER_FACE = 0x800;
    static constexpr int NORMAL_NONE = 0;
    static constexpr int NORMAL_PER_FACE = 0x200;

    Primitive() = default;
    // Zero-filled arrays for n primitives of the type: a colour each, the vertices (two, three
    // or four of x, y, z each) and, for triangles and quads with NORMAL_PER_FACE, a normal
    // each. Any other type gets no arrays.
    Primitive(int type, int options, int n);

    std::vector<int32_t>& getVertexArray() { return m_vertex; }
    std::vector<int32_t>& getColorArray() { return m_color; }
    std::vector<int32_t>& getNormalArray() { return m_normal; }
    bool hasNormals() const { return !m_normal.empty(); }
};
