#include "device/Graphics3D.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

// The camera: a view from position toward target with the given up direction.
void Transform::lookAt(const Vector3D& position, const Vector3D& target, const Vector3D& up) {
    gluLookAt(position.m_x, position.m_y, position.m_z, target.m_x, target.m_y, target.m_z, up.m_x,
              up.m_y, up.m_z);
}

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
    initState();
    m_bLit = false;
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
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double w = width / 2;
    const double h = height / 2;
    glOrtho(-w, w, -h, h, 0.0, 32767.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Graphics3D::addLight(const Light& light, const Transform*) {
    setLighting(false);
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

constexpr size_t kNoLimit = static_cast<size_t>(-1);

}  // namespace

void Graphics3D::renderObject3D(const DrawableObject3D& o, const Transform* t) {
    if (t) {
        glPushMatrix();
        glTranslatef(t->m_fTranslateX, t->m_fTranslateY, t->m_fTranslateZ);
        if (t->m_fRotateA != 0)
            glRotatef(t->m_fRotateA, t->m_fRotateX, t->m_fRotateY, t->m_fRotateZ);
    }
    const bool lit = !o.m_normal.empty();
    setLighting(lit);
    const int32_t* v = o.m_vertex.data();
    // Arrays shorter than the count (a type without arrays) draw only what they hold.
    const int per = o.m_iType;
    const size_t count =
        std::min<size_t>({static_cast<size_t>(o.m_iCnt > 0 ? o.m_iCnt : 0), o.m_color.size(),
                          per > 0 ? o.m_vertex.size() / (static_cast<size_t>(per) * 3) : 0,
                          lit ? o.m_normal.size() / 3 : kNoLimit});
    // All primitives of an object go into one group: each still takes its own colour (and
    // normal) and its vertices in array order, so the picture is that of one group each, at
    // a fraction of the calls.
    const GLenum mode = per == Primitive::PRIMITIVE_LINES       ? GL_LINES
                        : per == Primitive::PRIMITIVE_TRIANGLES ? GL_TRIANGLES
                                                                : GL_QUADS;
    if (count > 0) {
        glBegin(mode);
        for (size_t i = 0; i < count; i++) {
            const int n = static_cast<int>(i);
            if (lit) {
                m_glNormal3iv(o.m_normal.data(), n);
                m_glMaterialfv(o.m_color[i]);
            } else {
                m_glColor3f(o.m_color[i]);
            }
            for (int k = 0; k < per; k++)
                m_glVertex3iv(v, n * per + k);
        }
        glEnd();
    }
    if (t) glPopMatrix();
}

// Lighting on with light 0 at the frame's levels: the ambient light at a quarter of its level
// (OpenGL's global ambient of 0.2 adds to it), the sun at twice its level, no highlights.
void Graphics3D::setLighting(bool on) {
    if (on == m_bLit) return;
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
    setLighting(false);
    m_bLightAMBIENT = false;
    m_fLightAMBIENT = 0;
    m_bLightDIRECTIONAL = false;
    m_fLightDIRECTIONAL = 0;
    m_vLightDIRECTIONAL = Vector3D();
}

void Graphics3D::m_glColor3f(int color) {
    glColor3f(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
              static_cast<float>((color >> 8) & 0xFF) / 255.0f,
              static_cast<float>(color & 0xFF) / 255.0f);
}

void Graphics3D::m_glMaterialfv(int color) {
    const GLfloat c[4] = {static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(color & 0xFF) / 255.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
}

void Graphics3D::m_glNormal3iv(const int32_t* a, int index) {
    glNormal3f(static_cast<float>(a[index * 3]) / 4096.0f,
               static_cast<float>(a[index * 3 + 1]) / 4096.0f,
               static_cast<float>(a[index * 3 + 2]) / 4096.0f);
}

void Graphics3D::m_glVertex3iv(const int32_t* a, int index) {
    glVertex3i(a[index * 3], a[index * 3 + 1], a[index * 3 + 2]);
}
