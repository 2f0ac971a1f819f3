#pragma once
// The 3D renderer of the map view: a parallel (orthographic) view, a camera, the lights of the
// current frame and flat-coloured primitives, drawn with OpenGL 1.1 on the context current on
// the calling thread. Every call needs that context; the scene's data (Primitive) do not.

#include "device/Primitive.h"

class Graphics3D {
public:
    // The lights added for the current frame: whether each kind was added, its level, and the
    // directional light's vector.
    bool m_bLightAMBIENT = false;
    float m_fLightAMBIENT = 0;
    bool m_bLightDIRECTIONAL = false;
    float m_fLightDIRECTIONAL = 0;
    Vector3D m_vLightDIRECTIONAL;

    // Projection x from -(width / 2) to width / 2, y likewise, depth 0 to 32767; then an
    // identity model-view matrix, ready for the camera.
    void setParallelView(int width, int height);
    // The camera is already applied by Transform::lookAt.
    void setTransform(const Transform&) {}
    // Adds the light to the frame's list; a directional light also places light 0 along its
    // vector, fixed in the world by the current camera.
    void addLight(const Light& light, const Transform* transform);
    // Draws the object, rotated and then translated by the transform when one is given. The
    // object's back faces are not drawn. It may reach OpenGL only with the next object of
    // another kind or at flushBuffer, which every frame ends with.
    void renderObject3D(const DrawableObject3D& object, const Transform* transform);
    // Empties the frame's light list; everything rendered so far has reached OpenGL.
    void flushBuffer();

    // The current colour, and the material of lit faces, from 0xRRGGBB.
    static void m_glColor3f(int color);
    static void m_glMaterialfv(int color);

    // Starts a frame: the fixed state (depth test, back-face culling, clear values, light 0)
    // is set again, since the same context also draws the windows and the 2D frames, then
    // colour (to black, or to the 0xRRGGBB background given) and depth are cleared and the
    // model-view matrix reset.
    void clearFrame(int background = 0);
    // The fixed state alone.
    static void initState();

private:
    // Lighting stays on from one lit object to the next: switching it costs the renderer a
    // flush, and the light values do not change within a frame.
    bool m_bLit = false;
    void setLighting(bool on);

    // Objects are sent in groups: the primitives of consecutive objects of one type and one
    // lighting go into one begin/end group, their vertices moved by their transforms here
    // (OpenGL cannot change a matrix inside a group), and the faces that back-face culling
    // would drop are left out before they cost the renderer anything. The group must be closed
    // before any other OpenGL call: every operation here does so, and flushBuffer ends a frame.
    unsigned m_iGroup = 0;   // the OpenGL mode of the open group; 0 for none
    bool m_bCamera = false;  // m_camera holds the camera's model-view matrix of this frame
    float m_camera[16] = {};
    void closeGroup();
};
