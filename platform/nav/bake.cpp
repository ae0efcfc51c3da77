// Bakes world triangles into one Detour tile with Recast's usual pipeline: rasterise,
// filter, erode by the agent radius, watershed regions, contours, polygons, detail mesh.
// Triangles count as walkable by slope whatever their winding (scene meshes face either way).
#include <algorithm>
#include <cmath>

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include "platform/nav/nav_internal.h"

namespace ir::detail {

namespace {
// Turns a triangle soup into the serialised tile data that a Detour mesh loads, in one straight
// run: bounds, cell sizes, slope test, then the Recast stages, each reading what an earlier one
// built. It keeps no state between calls and hands everything back in the returned blob. A
// finished bake fills data and polygons at the very end; a failed step sets error instead; input
// with nothing to walk on leaves the blob empty and without an error.
constexpr int kMaxCells = 768;  // per side of the grid; larger areas get coarser cells

// Frees a Recast object with its matching function when the scope ends, so the early returns of
// the bake need no clean-up. Copying is off because two holders would free the same pointer twice.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* x) : p(x) {}
    ~Owned() { Free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

}  // namespace

std::shared_ptr<const NavBlob> bakeNavMesh(const std::vector<glm::vec3>& verts, const std::vector<int>& tris,
                                           const BakeSettings& s) {
    auto blob = std::make_shared<NavBlob>();
    // May run on a worker thread: failures are written down, the main thread logs them.
    auto fail = [&](const char* step) {
        blob->error = std::string("navigation: baking failed at ") + step;
        return blob;
    };
    glm::vec3 lo, hi;
    if (!bakeBounds(verts, tris, s, lo, hi)) return blob;
    // bakeBounds accepts a flat floor with lo.y equal to hi.y; the added agent height gives the
    // grid some depth above it.
    hi.y += s.height;

    float cs = s.cellSize > 0 ? s.cellSize : s.radius / 3.0f;
    float extent = std::max(hi.x - lo.x, hi.z - lo.z);
    // The cap overrides an explicit cellSize too: radius 0.5 gives cells of 0.167, a 200 m side
    // would need 1200 of them, so cs becomes 200 / 768 = 0.26 and the derived ch 0.13.
    if (extent / cs > kMaxCells) cs = extent / kMaxCells;
    float ch = s.cellHeight > 0 ? s.cellHeight : cs * 0.5f;

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.slope;
    // Height and radius round up and climb rounds down, so the grid does not grant more than was
    // asked: with ch 0.13, a climb of 0.4 is 3.07 cells and becomes 3.
    cfg.walkableHeight = int(std::ceil(s.height / ch));
    cfg.walkableClimb = int(std::floor(s.climb / ch));
    cfg.walkableRadius = int(std::ceil(s.radius / cs));
    cfg.maxEdgeLen = int(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cs * 6;
    cfg.detailSampleMaxError = ch;
    rcVcopy(cfg.bmin, &lo.x);
    rcVcopy(cfg.bmax, &hi.x);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield");

    const int nt = int(tris.size() / 3);
    std::vector<unsigned char> areas(size_t(nt), RC_NULL_AREA);
    const float minUp = std::cos(glm::radians(s.slope));
    for (int i = 0; i < nt; ++i) {
        const glm::vec3& a = verts[size_t(tris[size_t(i) * 3])];
        glm::vec3 n = glm::cross(verts[size_t(tris[size_t(i) * 3 + 1])] - a, verts[size_t(tris[size_t(i) * 3 + 2])] - a);
        float len = glm::length(n);
        // For a 45 degree slope minUp is 0.707. A triangle without area has length 0 and stays
        // unwalkable, which also avoids dividing by zero.
        if (len > 0 && std::fabs(n.y) / len >= minUp) areas[size_t(i)] = RC_WALKABLE_AREA;
    }
    if (!rcRasterizeTriangles(&ctx, &verts[0].x, int(verts.size()), tris.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb))
        return fail("rasterising");
    // This must come before the ledge filter, since it can mark spans walkable again that the
    // ledge filter has ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compact heightfield");
    // Pulling the edges in by the radius lets later queries treat an agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

    Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contours");
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    if (pmesh->npolys == 0) return blob;
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("detail mesh");
    if (pmesh->nverts >= 0xffff) return fail("vertex count (the area is too large)");

    // Detour's default query filter passes a polygon only if one of its flag bits is set, so 0
    // would make it unreachable.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.height;
    p.walkableRadius = s.radius;
    p.walkableClimb = s.climb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fail("navmesh data");
    blob->data.assign(data, data + size);
    blob->polygons = size_t(pmesh->npolys);
    dtFree(data);
    return blob;
}

}  // namespace ir::detail
