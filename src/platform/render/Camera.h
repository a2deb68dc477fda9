#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/render/Ray.h"
#include "platform/scene/FieldTable.h"

namespace platform {

class Scene;

// A perspective camera looking along its object's forward (+Z), +X to the right of the screen.
// The main camera is the first active one tagged "MainCamera". Screen points are pixels with the
// origin at the bottom left.
//
// Fitting: a camera with a play area (`fitExtents` not zero) keeps its rotation and places itself
// as close as it can while the whole box `fitCenter` +- `fitExtents` stays in the picture at the
// screen's aspect ratio, `fitMargin` of the half-picture kept free on each side. It fits when
// enabled and again each frame, so a window that changes shape keeps the play area whole; the
// position it was given is then only where it starts.
//
// Turning: a fitting camera with `turnToLongSide` also turns a quarter about the world's up axis
// when the play area's longer horizontal side would otherwise run along the picture's shorter
// side (a phone held upright), and back when the picture's shape changes again. The rotation it
// was given is the unturned one.
class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    // The widest the picture may see across, in degrees; 0: no limit. A window wider than that
    // narrows the vertical field of view instead, so tall things at the picture's sides are not
    // drawn leaning flat (a fitting camera stands back to keep its play area whole).
    float widestFieldOfView = 0.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 backgroundColor{0.45f, 0.62f, 0.80f, 1.0f};
    glm::vec3 fitCenter{0.0f};
    glm::vec3 fitExtents{0.0f}; // half-sizes along the world axes; zero: no fitting
    float fitMargin = 0.04f;    // fraction of the half-picture, 0 to 0.9
    bool turnToLongSide = false;

    static void describe(FieldTable<Camera>& t);
    static Camera* main(const Scene& scene);

    void onEnable() override;
    void onUpdate() override;
    // The world position from which the play area fills a picture of this aspect (width over
    // height); the current position when the camera has no play area.
    glm::vec3 fittedPosition(float aspect) const;
    // Turns the camera for the picture's shape when it turns to the long side, then moves it to
    // fittedPosition(aspect).
    void fit(float aspect);
    // Whether the camera stands turned a quarter from the rotation it was given.
    bool turned() const { return turned_; }

    // The vertical field of view in degrees of a picture of this aspect (width over height).
    float verticalFieldOfView(float aspect) const;
    // The ray from the camera through a screen pixel of a screen of the given size.
    Ray screenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const;
    // Pixel position of a world point; z is the distance in front of the camera (negative behind).
    glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
    // Matrices for a renderer: view from world, and a depth range of -1 to 1.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;

private:
    void turnFor(float aspect);

    glm::quat unturned_{1.0f, 0.0f, 0.0f, 0.0f};
    bool turned_ = false;
};

} // namespace platform
