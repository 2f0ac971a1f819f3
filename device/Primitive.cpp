/*
 * Sizes a primitive list's zero-filled arrays from its count, its type and its options.
 */
#include "device/Primitive.h"

Primitive::Primitive(int type, int options, int n) {
    m_iType = type;
    if (n < 0) n = 0;
    if (type != PRIMITIVE_LINES && type != PRIMITIVE_TRIANGLES && type != PRIMITIVE_QUADS) return;
    m_iCnt = n;
    // Both colour options give one colour per primitive.
    m_color.assign(static_cast<size_t>(n), 0);
    // The type doubles as the vertex count per primitive: 5 triangles take 5 * 3 * 3 = 45 values.
    m_vertex.assign(static_cast<size_t>(n) * type * 3, 0);
    if (type != PRIMITIVE_LINES && (options & NORMAL_PER_FACE) != 0) {
        m_normal.assign(static_cast<size_t>(n) * 3, 0);
    }
}
