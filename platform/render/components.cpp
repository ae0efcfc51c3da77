// Field declarations of the render components, and the camera's matrices.
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render.h"

namespace ir {

// Lists each component's fields for its Reflector, pairing a string key with a member pointer, and
// turns a camera's transform and lens fields into matrices. The view matrix comes from the
// transform alone, while the projection takes the target's pixel size through aspect(). Lens
// values are limited where a matrix is computed, so the fields themselves keep whatever was set,
// even when it is out of range.
void Camera::reflect(Reflector<Camera>& r) {
    r.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearFlags", &Camera::clearFlags)
        .field("clearColour", &Camera::clearColour)
        .field("depth", &Camera::depth)
        .field("viewportPosition", &Camera::viewportPosition)
        .field("viewportSize", &Camera::viewportSize)
        .field("cullingMask", &Camera::cullingMask);
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // viewOffset is in the camera's own axes, so it turns with the camera: with a rotation that
    // takes +z to world +x, an offset of (0, 0, -5) moves the eye to 5 units on the -x side.
    const glm::vec3 eye = t.position() + t.rotation() * viewOffset;
    // Only position and rotation go in; a scale on the transform would otherwise stretch the
    // picture.
    glm::mat4 world = glm::translate(glm::mat4(1), eye) * glm::mat4_cast(t.rotation());
    // The scene is left-handed with +z forward; GL looks down -z of a right-handed space.
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

float Camera::aspect(glm::ivec2 pixels) const {
    // At least one pixel each way, so an empty viewport cannot cause a division by zero. A
    // 1920x1080 target with viewportSize (0.5, 1) gives 960 / 1080, about 0.89.
    float w = std::max(1.0f, float(pixels.x) * viewportSize.x);
    float h = std::max(1.0f, float(pixels.y) * viewportSize.y);
    return w / h;
}

glm::mat4 Camera::projectionMatrix(glm::ivec2 pixels) const {
    float a = aspect(pixels);
    // Both projections divide by f - n, so the planes are kept apart: near and far both 0 become
    // 0.001 and 0.011.
    float n = std::max(nearClipPlane, 1e-3f), f = std::max(farClipPlane, n + 1e-2f);
    if (orthographic) {
        // orthographicSize is half the visible height: 5 at an aspect of 2 shows 20 by 10 units.
        float s = std::max(orthographicSize, 1e-3f);
        return glm::ortho(-s * a, s * a, -s, s, n, f);
    }
    // The angle is vertical and in degrees. At 0 or 180 the tangent of its half gives no usable
    // projection.
    float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
    return glm::perspective(fov, a, n, f);
}

void MeshFilter::reflect(Reflector<MeshFilter>& r) { r.field("mesh", &MeshFilter::mesh); }

void MeshRenderer::reflect(Reflector<MeshRenderer>& r) {
    r.field("colour", &MeshRenderer::colour)
        .field("texture", &MeshRenderer::texture)
        .field("textureScale", &MeshRenderer::textureScale)
        .field("worldTexture", &MeshRenderer::worldTexture)
        .field("groundVariation", &MeshRenderer::groundVariation)
        .field("emissive", &MeshRenderer::emissive)
        .field("castShadows", &MeshRenderer::castShadows);
}

void Light::reflect(Reflector<Light>& r) {
    r.field("colour", &Light::colour)
        .field("intensity", &Light::intensity)
        .field("shadows", &Light::shadows)
        .field("shadowDistance", &Light::shadowDistance);
}

void RenderSettings::reflect(Reflector<RenderSettings>& r) {
    r.field("skyColour", &RenderSettings::skyColour)
        .field("horizonColour", &RenderSettings::horizonColour)
        .field("groundColour", &RenderSettings::groundColour)
        .field("ambientColour", &RenderSettings::ambientColour)
        .field("fog", &RenderSettings::fog)
        .field("fogColour", &RenderSettings::fogColour)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd);
}

void WaterSurface::reflect(Reflector<WaterSurface>& r) {
    r.field("size", &WaterSurface::size)
        .field("colour", &WaterSurface::colour)
        .field("waveHeight", &WaterSurface::waveHeight)
        .field("waveLength", &WaterSurface::waveLength)
        .field("waveSpeed", &WaterSurface::waveSpeed);
}

}  // namespace ir
