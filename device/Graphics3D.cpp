/*
 * Turns the map view's scene into OpenGL 1.1 calls. clearFrame resets the fixed state and clears
 * the frame, setParallelView sets the projection, and the camera placed by Transform::lookAt is
 * read back on the frame's first renderObject3D. Each object's vertices are moved on the CPU,
 * faces turned away from that camera are dropped, and the rest are batched into one glBegin/glEnd
 * group per run of objects of the same mode. Lights recorded by addLight become light 0's levels
 * in setLighting, and flushBuffer closes the group and forgets the lights and the camera. Any call
 * not allowed inside glBegin/glEnd is preceded by closeGroup.
 */
#include "device/Graphics3D.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

// The camera: a view from position toward target with the given up direction.
void Transform::lookAt(const Vector3D& position, const Vector3D& target, const Vector3D& up) {
    gluLookAt(position.m_x, position.m_y, position.m_z, target.m_x, target.m_y, target.m_z, up.m_x,
              up.m_y, up.m_z);
}

// Light 0 stays enabled, but lighting itself starts off; setLighting switches only GL_LIGHTING and
// light 0's colours. With GL_LESS against a clear depth of 1.0, a fragment at the same depth as
// one already drawn is rejected.
void Graphics3D::initState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_FLAT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_LIGHT0);
}

void Graphics3D::clearFrame(int background) {
    closeGroup();
    initState();
    // initState has just disabled lighting, so the flag must agree; otherwise setLighting(true)
    // would return early and lit objects would be drawn unlit.
    m_bLit = false;
    m_bCamera = false;
    // A background of 0 keeps the black from initState; 0x336699 clears to 0.2, 0.4, 0.6.
    if (background != 0) {
        glClearColor(static_cast<float>((background >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((background >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(background & 0xFF) / 255.0f, 0.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Graphics3D::setParallelView(int width, int height) {
    closeGroup();
    m_bCamera = false;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Halved in integer arithmetic before widening: a width of 801 gives w = 400.
    const double w = width / 2;
    const double h = height / 2;
    glOrtho(-w, w, -h, h, 0.0, 32767.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Graphics3D::addLight(const Light& light, const Transform*) {
    // Turning lighting off makes the next lit object run setLighting again, which uploads the new
    // levels; otherwise the early return would keep the old ones. Levels are halved here and
    // scaled again there: ambient 1.0 becomes 0.5, then 0.125; directional 1.0 becomes 0.5, then
    // 1.0.
    setLighting(false);
    closeGroup();
    if (light.m_iMode == Light::AMBIENT) {
        m_bLightAMBIENT = true;
        m_fLightAMBIENT = light.m_fIntensity / 2;
    } else if (light.m_iMode == Light::DIRECTIONAL) {
        m_bLightDIRECTIONAL = true;
        m_fLightDIRECTIONAL = light.m_fIntensity / 2;
        m_vLightDIRECTIONAL = light.m_v;
        // An infinitely distant light shining along the vector comes from its opposite.
        const GLfloat position[4] = {-light.m_v.m_x, -light.m_v.m_y, -light.m_v.m_z, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
    }
}

namespace {

// The largest size_t, so the minimum ignores the normals of an unlit object.
constexpr size_t kNoLimit = static_cast<size_t>(-1);

// A rotation of angle degrees about an axis, as OpenGL's glRotatef builds it, with the
// translation after it: p' = R p + t.
struct Placement {
    // Identity and no translation: a null transform leaves points where they are.
    float r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float t[3] = {0, 0, 0};

    explicit Placement(const Transform* tr) {
        if (!tr) return;
        t[0] = tr->m_fTranslateX;
        t[1] = tr->m_fTranslateY;
        t[2] = tr->m_fTranslateZ;
        // A zero angle or a zero-length axis keeps the translation and skips the rotation.
        if (tr->m_fRotateA == 0) return;
        float x = tr->m_fRotateX, y = tr->m_fRotateY, z = tr->m_fRotateZ;
        const float len = std::sqrt(x * x + y * y + z * z);
        if (len == 0) return;
        x /= len;
        y /= len;
        z /= len;
        const float a = tr->m_fRotateA * std::numbers::pi_v<float> / 180.0f;
        const float c = std::cos(a), s = std::sin(a), k = 1 - c;
        const float m[9] = {x * x * k + c,     x * y * k - z * s, x * z * k + y * s,
                            y * x * k + z * s, y * y * k + c,     y * z * k - x * s,
                            z * x * k - y * s, z * y * k + x * s, z * z * k + c};
        std::copy(m, m + 9, r);
    }

    void place(const int32_t* v, float out[3]) const {
        const float x = static_cast<float>(v[0]), y = static_cast<float>(v[1]),
                    z = static_cast<float>(v[2]);
        for (int i = 0; i < 3; i++)
            out[i] = r[i * 3] * x + r[i * 3 + 1] * y + r[i * 3 + 2] * z + t[i];
    }

    // Normals are fixed point with 4096 as one, so (0, 0, 4096) becomes (0, 0, 1). They are
    // rotated but never translated.
    void turn(const int32_t* n, float out[3]) const {
        const float x = static_cast<float>(n[0]) / 4096.0f, y = static_cast<float>(n[1]) / 4096.0f,
                    z = static_cast<float>(n[2]) / 4096.0f;
        for (int i = 0; i < 3; i++)
            out[i] = r[i * 3] * x + r[i * 3 + 1] * y + r[i * 3 + 2] * z;
    }
};

// Whether the polygon through the points faces the viewer: counter-clockwise on the screen,
// the front faces that culling keeps. The camera's matrix is column-major, as OpenGL keeps it.
bool facesViewer(const float (*p)[3], int n, const float* m) {
    // Twice the signed area of the polygon's x, y after the camera matrix, by the shoelace sum.
    // The loop runs to n to close the polygon. Example with the identity matrix: (0,0), (1,0),
    // (0,1) sums 0 + 1 + 0 = 1 > 0, so it faces the viewer. An edge-on polygon (area 0) is
    // dropped.
    float area = 0;
    float px = 0, py = 0;
    for (int i = 0; i <= n; i++) {
        const float* q = p[i % n];
        const float x = m[0] * q[0] + m[4] * q[1] + m[8] * q[2] + m[12];
        const float y = m[1] * q[0] + m[5] * q[1] + m[9] * q[2] + m[13];
        if (i > 0) area += px * y - x * py;
        px = x;
        py = y;
    }
    return area > 0;
}

}  // namespace

void Graphics3D::closeGroup() {
    if (m_iGroup == 0) return;
    glEnd();
    m_iGroup = 0;
}

void Graphics3D::renderObject3D(const DrawableObject3D& o, const Transform* t) {
    // The type's value is also the number of points per primitive: vertices are read in steps of
    // per * 3 ints, and at most 4 points fit p.
    const int per = o.m_iType;
    if (per != Primitive::PRIMITIVE_LINES && per != Primitive::PRIMITIVE_TRIANGLES &&
        per != Primitive::PRIMITIVE_QUADS)
        return;
    // Read once per frame after the camera is set. glGetFloatv is not allowed inside a group,
    // hence the closeGroup.
    if (!m_bCamera) {
        closeGroup();
        glGetFloatv(GL_MODELVIEW_MATRIX, m_camera);
        m_bCamera = true;
    }
    const bool lit = !o.m_normal.empty();
    setLighting(lit);
    // Arrays shorter than the count draw only what they hold.
    const size_t count =
        std::min<size_t>({static_cast<size_t>(o.m_iCnt > 0 ? o.m_iCnt : 0), o.m_color.size(),
                          o.m_vertex.size() / (static_cast<size_t>(per) * 3),
                          lit ? o.m_normal.size() / 3 : kNoLimit});
    if (count == 0) return;
    const GLenum mode = per == Primitive::PRIMITIVE_LINES       ? GL_LINES
                        : per == Primitive::PRIMITIVE_TRIANGLES ? GL_TRIANGLES
                                                                : GL_QUADS;
    // A group stays open across objects of the same mode; a lighting change has already closed it
    // in setLighting.
    if (m_iGroup != mode) {
        closeGroup();
        glBegin(mode);
        m_iGroup = mode;
    }
    const Placement at(t);
    float p[4][3];
    for (size_t i = 0; i < count; i++) {
        const int32_t* v = o.m_vertex.data() + i * per * 3;
        for (int k = 0; k < per; k++)
            at.place(v + k * 3, p[k]);
        // Lines have no facing and are always kept.
        if (per != Primitive::PRIMITIVE_LINES && !facesViewer(p, per, m_camera)) continue;
        if (lit) {
            float n[3];
            at.turn(o.m_normal.data() + i * 3, n);
            glNormal3f(n[0], n[1], n[2]);
            m_glMaterialfv(o.m_color[i]);
        } else {
            m_glColor3f(o.m_color[i]);
        }
        for (int k = 0; k < per; k++)
            glVertex3f(p[k][0], p[k][1], p[k][2]);
    }
}

// Lighting on with light 0 at the frame's levels: the ambient light at a quarter of its level
// (OpenGL's global ambient of 0.2 adds to it), the sun at twice its level, no highlights.
void Graphics3D::setLighting(bool on) {
    // Repeated calls within a run of lit or unlit objects cost nothing and keep the group open.
    if (on == m_bLit) return;
    closeGroup();
    m_bLit = on;
    if (!on) {
        glDisable(GL_LIGHTING);
        return;
    }
    glEnable(GL_LIGHTING);
    const GLfloat a = m_bLightAMBIENT ? m_fLightAMBIENT / 4 : 0.0f;
    const GLfloat d = m_bLightDIRECTIONAL ? m_fLightDIRECTIONAL * 2 : 0.0f;
    const GLfloat ambient[4] = {a, a, a, 1.0f};
    const GLfloat diffuse[4] = {d, d, d, 0.0f};
    const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
}

void Graphics3D::flushBuffer() {
    closeGroup();
    // Leaves lighting off, matching what the next clearFrame sets.
    setLighting(false);
    m_bCamera = false;
    m_bLightAMBIENT = false;
    m_fLightAMBIENT = 0;
    m_bLightDIRECTIONAL = false;
    m_fLightDIRECTIONAL = 0;
    m_vLightDIRECTIONAL = Vector3D();
}

// The colour is read as 0xRRGGBB, with red in bits 16 to 23, the reverse of the 2D context's
// packing with red in the low byte.
void Graphics3D::m_glColor3f(int color) {
    glColor3f(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
              static_cast<float>((color >> 8) & 0xFF) / 255.0f,
              static_cast<float>(color & 0xFF) / 255.0f);
}

void Graphics3D::m_glMaterialfv(int color) {
    const GLfloat c[4] = {static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(color & 0xFF) / 255.0f, 1.0f};
    // Ambient and diffuse get the same colour, so a face lit only by ambient light shows a dimmer
    // version of its own colour.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
}
