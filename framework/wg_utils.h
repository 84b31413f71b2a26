// Static operations shared by the framework and the game: configuration files read
// into engine fields, texts from framework strings, screen units, random numbers and
// rounding, and the gate that holds the frame loop back after a console error screen.
#pragma once

#include <cstdint>

#include "framework/wg_vector.h"

class zo_actor;
class zo_base;
struct zo_tfield;
class WGCamera;
class zo_bitmap;
class zo_font;
class WEString;
class WEUnicodeTextPtr;

// A font configuration "config/Font/<name>.cfg", every value zero before reading.
struct FontConfigData {
    int32_t StartChar;
    int32_t NbChar;
    int32_t CharSizeX;
    int32_t CharSizeY;
    float ScreenSizeX;
    float ScreenSizeY;
    int32_t NbCharX;
    int32_t Proportional;
    int32_t SpaceSizeX;
};

class WGUtils
{
public:
    WGUtils() = delete;

    // Directions; the vertical axis points down, so up is (0, -1, 0).
    static const zo_vector3d vUP, vDOWN, vXPOS, vXNEG, vZPOS, vZNEG, vZERO;
    // Engine angles, 8192 a turn.
    static constexpr int32_t ANG_2PI = 8192;
    static constexpr int32_t ANG_PI = 4096;
    static constexpr int32_t ANG_PI_2 = 2048;
    static constexpr int32_t ANG_PI_3 = 1365;
    static constexpr int32_t ANG_PI_16 = 256;
    static constexpr float fANG_PI = 4096.0f;
    static constexpr float fANG_PI_2 = 2048.0f;
    static constexpr float fANG_PI_8 = 512.0f;
    static constexpr float fANG_PI_32 = 128.0f;

    // A new field (the caller's) of the file's lines, named by the path; null after the
    // message "File '<path>' not found." when the file is missing, and after one line
    // naming this function and the file when it is empty or a line is neither blank,
    // a comment nor a key (binary bytes, a line cut short).
    static zo_tfield *CreateFieldFromFile(const char *path);
    // Keys are found by name ignoring case, the first in file order. The value text
    // inside the field, or null.
    static char *GetStringFromField(zo_tfield *field, const char *name);
    // Element index of the comma-separated value (the whole value for -1 or an index
    // past the last element); 0 or 0.0 without the key or the field.
    static int GetIntFromField(zo_tfield *field, const char *name, int index);
    static float GetFloatFromField(zo_tfield *field, const char *name, int index);
    // The value text as a string: empty without the key or the field.
    static WEString GetTextFromField(zo_tfield *field, const char *name);
    // The value's elements 0, 1 and 2 as x, y and z: 0 where one is missing.
    static zo_vector3d GetVectorFromField(zo_tfield *field, const char *name);
    // Element index as a value of an enumeration running low..high: fallback without the
    // key or the field; a value outside is refused with the console line
    // "<reader> : \"<key>\" in \"<file>\": <value> out of range <low>..<high>, <fallback>
    // kept", so that no value outside the enumeration is ever stored.
    static int GetEnumFromField(zo_tfield *field, const char *name, int index, int low, int high,
                                int fallback, const char *reader);
    // A count of entries a configuration file announces: never more than the field
    // holds keys (each entry needs one), never below 0.
    static int GetCountFromField(zo_tfield *field, const char *name);

    // Reads a font configuration into data (whole values; a missing key gives 0).
    // 0 after the message "File '<path>' not found." when the file is missing or empty.
    static int LoadFontData(const char *path, FontConfigData *data);

    // A picture font made of a configuration and its glyph picture, whose cell sizes
    // are the configured ones in 1/256 of the picture; the font then owns the
    // picture. Null (the picture freed) when the font cannot be made.
    static zo_font *NewPictureFont(const char *name, zo_bitmap *picture,
                                   const FontConfigData &data);

    // A picture loaded from a file through a memory file, or null; never a message.
    // Pictures taken from a game world's base come with the base.
    static zo_bitmap *LoadBitmap(const char *path);
    // With a base the file is never read: the base's picture of the path's short name
    // (file name without folder and extension), else an 8 x 8 placeholder of that name
    // added to the base, its material's compression set. Without a base, the file.
    static zo_bitmap *LoadBitmap(const char *path, zo_base *base, int compression);

    // The scene file as an invisible collision model of the running mini-game's base:
    // a model and an actor of that name (the actor at the camera's z - 500, not
    // displayed), every object of the scene given the collision id and, unless
    // faceRender is -1, every face that render mode (the model then lit as type 2).
    // Nothing without a mini-game's base.
    static void LoadSCNObject(const char *path, const char *name, int collisionId, int faceRender);

    // The string's characters as UTF-16 units, owned by the handle's last holder.
    static WEUnicodeTextPtr CreateUnicodeFromString(const WEString &text);

    // Screen units: 256 across the screen's width and 256 down its height.
    static float GetUnitSizeFromRealWidth(float pixels);
    static float GetUnitSizeFromRealHeight(float pixels);
    static zo_vector2d GetUnitSizeFromRealSize(const zo_vector2d &pixels);

    // k drawn in 0..200000 by the engine's generator, f = k / 200001: 0 <= f < 1.
    static float rand();
    // low + (high - low) f, rounded as Round does.
    static int Rand(int low, int high);
    // low + (high - low) f; 0.0 without drawing when low > high.
    static float Rand(float low, float high);
    // Truncated toward zero, plus one only when the fraction left is above 0.5.
    static int Round(float x)
    {
        int t = (int)x;
        if (x - (float)t > 0.5f)
            t++;
        return t;
    }
    // x mapped from a0..a1 onto b0..b1.
    static float Scale(float a0, float a1, float b0, float b1, float x);

    // 1 when the frame loop may update and render this frame. After an error screen
    // closed it flushes the screen and answers 0 for ten frames; otherwise it resumes
    // the sounds paused for the error and answers 1.
    static int IsPassedEnoughFramedAfterAnError();

    // Geometry. Angles in int are engine angles (8192 a turn); y points down.

    // The order in which MatrixRotation turns about the axes, first to last.
    enum EulerType { XYZ = 0, XZY = 1, YZX = 2, YXZ = 3, ZYX = 4, ZXY = 5 };

    // Of a normalised horizontal direction (x, z): -z gives 0, +x 2048, +z 4096, -x
    // 6144, not wrapped. A that is not a number counts as negative.
    static int ComputeYawAngle(float a, float b);
    // -arccos(b) for a >= 0, +arccos(b) otherwise (a not a number included).
    static int ComputePitchAngle(float a, float b);
    // to - from reduced to -4095..4096; half a turn is +4096.
    static int SmallestAngleBetween2Angles(int from, int to);
    // Turned about one axis by a float engine angle (single-precision argument,
    // double-precision sine and cosine); the whole 3 x 3 product is formed.
    static zo_vector3d VectorRotateX(zo_vector3d v, float angle);
    static zo_vector3d VectorRotateY(zo_vector3d v, float angle);
    static zo_vector3d VectorRotateZ(zo_vector3d v, float angle);
    // The three single-axis turns in the given order; any other order value leaves v.
    static zo_vector3d MatrixRotation(zo_vector3d v, int ax, int ay, int az, EulerType order);
    static zo_vector3d VectorMin(const zo_vector3d &a, const zo_vector3d &b);
    static zo_vector3d VectorMax(const zo_vector3d &a, const zo_vector3d &b);
    // Slab test of the whole line (behind the origin too) against the box of two
    // opposite corners given in either order.
    static bool IntersectBox(const zo_vector3d &origin, const zo_vector3d &direction,
                             const zo_vector3d &c1, const zo_vector3d &c2);
    // The segment p0-p1 clipped against the box; note the maximum comes first.
    static bool IntersectBoxWithSegment(const zo_vector3d &p0, const zo_vector3d &p1,
                                        const zo_vector3d &boxMax, const zo_vector3d &boxMin);
    // Unit direction of the world ray under a screen position (screen units) seen by
    // the running mini-game's camera; the camera-less ray when there is none.
    static zo_vector3d CursorToWorldRayDirection(const zo_vector2d &screen);
    // Where the camera shows a world point, in screen units; points behind the camera
    // are not rejected.
    static zo_vector2d Convert3DPositionToScreenPosition(const WGCamera *camera,
                                                         const zo_vector3d &position);
    // Sweeps a vertical cylinder of radius 1 from start to end through the running
    // mini-game's base; on contact out gets the stopped end point and the answer is
    // true. Without a mini-game or base, or without contact, out is left alone.
    static bool FindGround(zo_vector3d start, zo_vector3d end, zo_vector3d &out);
    // The actor drawn at a uniform scale through its custom matrix (made when missing).
    static void Scale3DObject(zo_actor *actor, float factor);
    // A flat textured square (side size) around centre, turned by (a1, a2, a3) in the
    // Y, Z, X order when one is not 0, drawn with the world's material in render mode 18.
    static void RenderPlanarGroundDecal(zo_base &base, const zo_vector3d &centre, float size,
                                        int material, const zo_vector2d &mapOrigin,
                                        const zo_vector2d &mapExtent, int alpha, int red, int green,
                                        int blue, int a1, int a2, int a3);
    // A flat ribbon of half-width w from one point to another, alpha 200, render mode 2.
    static void DrawLine(const zo_base &base, const zo_vector3d &from, const zo_vector3d &to,
                         float w, int red, int green, int blue);
    // The box's 12 edges into the running mini-game's base: z edges blue, x edges red,
    // y edges green, half-width 2.
    static void DrawBoundingBox(const zo_vector3d &min, const zo_vector3d &max);
};
