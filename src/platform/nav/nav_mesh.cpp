// The navigation mesh: gathering the static colliders, baking tiles with Recast (on a few threads
// for a whole bake, on a worker for a rebuild), the cache file, path queries and the debug lines.
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_impl.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/storage/atomic_file.h"

namespace fs = std::filesystem;

namespace {

using SteadyClock = std::chrono::steady_clock;

double MsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// BuildNavTile sets this flag on walkable polygons and the NavMesh constructor makes the filter
// ask for it, so a polygon left at 0 is invisible to every search that uses the filter.
constexpr unsigned short kWalkableFlag = 1;
// Goes into both HashOf and the file header, so raising it changes the file name and also rejects
// a file with the old number. Raise it whenever CacheHeader or the way tiles are built changes.
constexpr int kCacheVersion = 1;
// Eight bytes without a terminator, so it is copied and compared by sizeof, never as a C string.
constexpr char kCacheMagic[8] = {'B', 'R', 'K', 'N', 'A', 'V', 'M', 'S'};

// ---- gathering the geometry ----------------------------------------------------------------

void AddTriangles(NavGeometry& g, const Transform& t, vec3 center, vec3 size, const Mesh& mesh) {
    // The mesh's indices count from its own first vertex, so they are shifted by the vertices
    // already gathered: with 24 held, index 5 becomes 29.
    const int base = static_cast<int>(g.verts.size() / 3);
    for (const vec3& v : mesh.vertices) {
        // Size and centre apply in the collider's local space, before the transform takes the
        // point to world space. Scaling after adding the centre would move the collider as well as
        // stretch it.
        const vec3 w = t.TransformPoint(center + v * size);
        g.verts.insert(g.verts.end(), {w.x, w.y, w.z});
    }
    // A mirrored transform turns the faces inside out; Recast tells up from down by winding.
    const vec3 s = t.lossyScale() * size;
    // An odd number of negative axes mirrors, an even number only rotates: scale (-1, 1, 1) gives
    // a negative product and swaps two corners below, while (-1, -1, 1) gives a positive one and
    // keeps the winding.
    const bool mirrored = s.x * s.y * s.z < 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const int a = base + static_cast<int>(mesh.indices[i]);
        const int b = base + static_cast<int>(mesh.indices[i + 1]);
        const int c = base + static_cast<int>(mesh.indices[i + 2]);
        if (mirrored)
            g.tris.insert(g.tris.end(), {a, c, b});
        else
            g.tris.insert(g.tris.end(), {a, b, c});
    }
}

// Decides whether a collider goes into the bake at all, not whether it can be stood on: walls pass
// too, and the slope test in BuildNavTile sorts them out later. Colliders with a rigidbody are
// left out because the gathered triangles stay as they were at bake time.
bool Walkable(const Collider& c, const NavMeshBuildSettings& s) {
    if (c.isTrigger || !c.enabled() || c.attachedRigidbody()) return false;
    const SceneObject& o = c.gameObject();
    if (!o.activeInHierarchy() || !s.layers.Contains(o.layer)) return false;
    // An obstacle stands for the colliders of its own object.
    if (auto* obstacle = o.GetComponent<NavMeshObstacle>(); obstacle && obstacle->enabled())
        return false;
    return true;
}

// Appends the triangles of each accepted collider to g. A collider type that none of the branches
// names adds nothing, so a new type needs its own branch here.
void Gather(World& world, const NavMeshBuildSettings& s, NavGeometry& g) {
    world.ForEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& comp : o.components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || !c->alive() || !Walkable(*c, s)) continue;
            const Transform& t = c->transform();
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                AddTriangles(g, t, c->center, box->size, Mesh::Primitive(PrimitiveMesh::Box));
            } else if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
                AddTriangles(g, t, vec3(0), vec3(1), mc->shapeMesh());
            } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
                // A sphere goes in as the cube around it: radius 0.5 gives a cube of side 1. Its
                // corners stick out past the sphere, so agents keep further away on the diagonals.
                AddTriangles(g, t, c->center, vec3(sphere->radius * 2),
                             Mesh::Primitive(PrimitiveMesh::Box));
            } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
                vec3 size(cap->radius * 2);
                // A capsule is never shorter than its own diameter: radius 0.5 with height 0.8
                // still gives 1 along its axis. The clamp keeps a bad direction from indexing
                // outside the three components.
                size[std::clamp(cap->direction, 0, 2)] = std::max(cap->height, cap->radius * 2);
                AddTriangles(g, t, c->center, size, Mesh::Primitive(PrimitiveMesh::Box));
            }
        }
    });
}

// Lays the tile grid over the geometry and lists each tile's triangles.
void Tile(NavGeometry& g, const NavMeshBuildSettings& s) {
    // Starting from inverted infinities lets the first vertex set both corners. At least one
    // vertex is needed, or the grid size below would come from infinite bounds; Bake returns
    // before calling this when there are no triangles.
    g.min = vec3(INFINITY);
    g.max = vec3(-INFINITY);
    for (size_t i = 0; i + 2 < g.verts.size(); i += 3) {
        const vec3 v(g.verts[i], g.verts[i + 1], g.verts[i + 2]);
        g.min = glm::min(g.min, v);
        g.max = glm::max(g.max, v);
    }
    // tileSize counts cells, so 64 cells of 0.25 make a tile 16 metres wide.
    g.tileWorld = static_cast<float>(s.tileSize) * EffectiveCellSize(s);
    // Rounded up so the last, partly filled tile exists: 40 metres over 16 is 2.5, so 3 tiles.
    // Geometry with no extent along an axis still gets one tile.
    g.tilesX = std::max(1, static_cast<int>(std::ceil((g.max.x - g.min.x) / g.tileWorld)));
    g.tilesZ = std::max(1, static_cast<int>(std::ceil((g.max.z - g.min.z) / g.tileWorld)));
    g.tileTris.assign(static_cast<size_t>(g.tilesX * g.tilesZ), {});
    // The border around a tile reaches into its neighbours; a triangle joins every tile it
    // reaches with that margin.
    const float margin =
        (std::ceil(s.agentRadius / EffectiveCellSize(s)) + 3) * EffectiveCellSize(s);
    for (size_t t = 0; t + 2 < g.tris.size(); t += 3) {
        vec3 lo(INFINITY), hi(-INFINITY);
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[static_cast<size_t>(g.tris[t + k]) * 3];
            lo = glm::min(lo, vec3(v[0], v[1], v[2]));
            hi = glm::max(hi, vec3(v[0], v[1], v[2]));
        }
        // With 16 metre tiles and a 1.5 metre margin, a triangle from 14 to 15 metres spans 12.5
        // to 16.5, so it joins tiles 0 and 1. The clamp pulls in what the margin pushes past the
        // grid, and also a triangle lying exactly on the far edge.
        const int x0 =
            std::clamp(static_cast<int>((lo.x - margin - g.min.x) / g.tileWorld), 0, g.tilesX - 1);
        const int x1 =
            std::clamp(static_cast<int>((hi.x + margin - g.min.x) / g.tileWorld), 0, g.tilesX - 1);
        const int z0 =
            std::clamp(static_cast<int>((lo.z - margin - g.min.z) / g.tileWorld), 0, g.tilesZ - 1);
        const int z1 =
            std::clamp(static_cast<int>((hi.z + margin - g.min.z) / g.tileWorld), 0, g.tilesZ - 1);
        // The test uses the triangle's bounding box, so a long diagonal triangle may be listed in
        // tiles it does not touch. That costs some rasterizing but loses nothing.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) g.TrisOf(x, z).push_back(static_cast<int>(t / 3));
    }
}

// FNV-1a over what decides the mesh: the settings, the triangles and the obstacles.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    // The state carries over between calls, so order matters but the way the bytes are split does
    // not. A change here alters the cache file names and the checksums alike, so existing cache
    // files are no longer used.
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the object's raw bytes, so a type with padding could hash differently for equal
    // values. That is why HashOf passes the settings field by field rather than as one struct.
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

// Names the cache file. The layer mask is not hashed because it acts only through the triangles
// that were gathered. The order of triangles and obstacles counts, so the same scene visited in
// another order gets another hash.
uint64_t HashOf(const NavGeometry& g, const std::vector<NavBox>& obstacles,
                const NavMeshBuildSettings& s) {
    Hasher h;
    h.Value(kCacheVersion);
    h.Value(s.agentRadius);
    h.Value(s.agentHeight);
    h.Value(s.agentClimb);
    h.Value(s.agentSlope);
    // The effective size rather than the raw setting: a cell size of 0 with radius 0.75 builds the
    // same mesh as an explicit 0.25, and so shares its file.
    h.Value(EffectiveCellSize(s));
    h.Value(s.cellHeight);
    h.Value(s.tileSize);
    h.Bytes(g.verts.data(), g.verts.size() * sizeof(float));
    h.Bytes(g.tris.data(), g.tris.size() * sizeof(int));
    for (const NavBox& b : obstacles) {
        h.Value(b.min);
        h.Value(b.max);
    }
    return h.h;
}

uint64_t Checksum(const char* p, size_t n) {
    Hasher h;
    h.Bytes(p, n);
    return h.h;
}

// ---- the cache file -------------------------------------------------------------------------

struct CacheHeader {
    // The struct is written and read as raw bytes, so its field order and sizes are the file
    // format, in the machine's own byte order. After it come, per tile, a 32-bit size and the
    // tile's bytes, and at the very end a 64-bit checksum of everything before.
    char magic[8];
    int32_t version;
    int32_t tileCount;
    uint64_t hash;
    float orig[3];
    float tileWidth, tileHeight;
    int32_t maxTiles, maxPolys;
    int32_t tilesX, tilesZ;
};

// Nothing is padded to an alignment in the file, which is why the reading side copies values out
// with memcpy instead of casting pointers.
template <class T>
void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Whether the bytes are a Detour tile that addTile can take without reading outside them.
bool TileDataSound(const unsigned char* data, int size, std::string& why) {
    // The comma form used here and below sets the reason and returns false in one statement. This
    // test must come first, since the next step copies a whole header.
    if (size < static_cast<int>(sizeof(dtMeshHeader)))
        return why = "a tile shorter than its header", false;
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
        return why = "a tile of another format", false;
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The cap also keeps the int products below from overflowing: 12 bytes for each of 2^20
    // vertices is about 12.6 million, far under the limit.
    for (int c : counts)
        if (c < 0 || c > (1 << 20)) return why = "a tile with an impossible count", false;
    // Off-mesh connections are ruled out, so the size sum below has no term for them. Detour looks
    // up a polygon's detail mesh by the polygon's own index, so the two counts have to match.
    if (h.offMeshConCount != 0 || h.detailMeshCount != h.polyCount)
        return why = "a tile with parts this game never bakes", false;
    // Detour finds each list by adding up the sizes of those before it, each rounded up to 4
    // bytes. Repeating that sum and asking for an exact match keeps all the lists within the bytes
    // given.
    const int64_t expected =
        dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(int(sizeof(float)) * 3 * h.vertCount) +
        dtAlign4(int(sizeof(dtPoly)) * h.polyCount) +
        dtAlign4(int(sizeof(dtLink)) * h.maxLinkCount) +
        dtAlign4(int(sizeof(dtPolyDetail)) * h.detailMeshCount) +
        dtAlign4(int(sizeof(float)) * 3 * h.detailVertCount) + dtAlign4(4 * h.detailTriCount) +
        dtAlign4(int(sizeof(dtBVNode)) * h.bvNodeCount);
    if (expected != size) return why = "a tile whose size disagrees with its header", false;
    // Skips the header and the vertices to reach the polygons.
    const unsigned char* p =
        data + dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(int(sizeof(float)) * 3 * h.vertCount);
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly poly;
        std::memcpy(&poly, p + i * sizeof(dtPoly), sizeof poly);
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
            return why = "a polygon with a wrong corner count", false;
        for (int k = 0; k < poly.vertCount; ++k) {
            if (poly.verts[k] >= h.vertCount)
                return why = "a polygon corner past the vertices", false;
            const unsigned short n = poly.neis[k];
            // Neighbours are stored plus one, with 0 for a border, so with 10 polygons the value
            // 10 is still valid and means index 9. With DT_EXT_LINK set the value describes a tile
            // side instead of an index, so it is not compared.
            if (!(n & DT_EXT_LINK) && n > h.polyCount)
                return why = "a neighbour past the polygons", false;
        }
    }
    // The links between the polygons and the detail meshes are only stepped over, because addTile
    // builds them anew.
    const unsigned char* d = p + dtAlign4(int(sizeof(dtPoly)) * h.polyCount) +
                             dtAlign4(int(sizeof(dtLink)) * h.maxLinkCount);
    for (int i = 0; i < h.detailMeshCount; ++i) {
        dtPolyDetail pd;
        std::memcpy(&pd, d + i * sizeof(dtPolyDetail), sizeof pd);
        // Widened to 64 bits because the bases are unsigned 32-bit values: a base of 4294967295
        // plus 3 would wrap to 2 and pass.
        if (int64_t(pd.vertBase) + pd.vertCount > h.detailVertCount ||
            int64_t(pd.triBase) + pd.triCount > h.detailTriCount)
            return why = "a detail mesh past its lists", false;
    }
    return true;
}

bool ReadCacheFile(const std::string& path, std::string& bytes, std::string& why) {
    // Every failure to open gives "missing", the one reason for which Bake stays silent.
    // O_NOFOLLOW makes a symbolic link at the end of the path such a failure too.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return why = "missing", false;
    struct stat st {};
    // Asks the open descriptor rather than the path, so the answer is about the same file that is
    // read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return why = "not a regular file", false;
    }
    // Tested before the resize, so an oversized file costs no memory.
    if (static_cast<uint64_t>(st.st_size) > NavMesh::kMaxCacheBytes) {
        ::close(fd);
        return why = fmt::format("{} bytes, more than the {} allowed", st.st_size,
                                 NavMesh::kMaxCacheBytes),
               false;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        // One read may return only part of the file, so the loop goes on until the expected size
        // is there. A file that shrank meanwhile returns 0, ends the loop early and fails the
        // comparison after it.
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != bytes.size()) return why = "cannot be read", false;
    return true;
}

// The hash is in the name, so looking for a cache is just opening one path. The cleanup in
// WriteCache matches this prefix and ending, and has to change along with them.
std::string CachePath(const std::string& folder, uint64_t hash) {
    return fmt::format("{}/navmesh-{:016x}.bin", folder, hash);
}

dtNavMeshParams ParamsFor(const NavGeometry& g) {
    dtNavMeshParams p{};
    p.orig[0] = g.min.x;
    p.orig[1] = g.min.y;
    p.orig[2] = g.min.z;
    p.tileWidth = g.tileWorld;
    p.tileHeight = g.tileWorld;
    // Rounded up to a power of two because Detour spends whole bits on the tile index: 35 tiles
    // become 64, which takes 6 bits.
    int tiles = 1;
    while (tiles < g.tilesX * g.tilesZ) tiles <<= 1;
    int tileBits = 0;
    while ((1 << tileBits) < tiles) ++tileBits;
    p.maxTiles = tiles;
    // Tile and polygon indices share at most 22 bits of Detour's 32-bit reference, since Detour
    // wants 10 or more left for its salt. 64 tiles take 6 bits and leave 16, so 65536 polygons per
    // tile; 128 tiles leave 15 bits, so 32768.
    p.maxPolys = 1 << std::min(22 - tileBits, 16);
    return p;
}

// Every tile of a bake; tiles are independent, so a few threads share them out. Safe on any
// thread (reads only its arguments).
std::vector<NavTileData> BuildAllTiles(const NavGeometry& geometry,
                                       const std::vector<NavBox>& boxes,
                                       const NavMeshBuildSettings& settings) {
    const int count = geometry.tilesX * geometry.tilesZ;
    std::vector<NavTileData> built(static_cast<size_t>(count));
    // Each index is handed out once and each tile has its own slot in a list that never grows, so
    // the threads need no lock. The result is in grid order whichever thread finishes first: with
    // 5 tiles per row, index 13 is tile (3, 2).
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++)
            built[static_cast<size_t>(i)] =
                BuildNavTile(geometry, boxes, settings, i % geometry.tilesX, i / geometry.tilesX);
    };
    // hardware_concurrency may return 0 when it does not know, hence the lower bound. The calling
    // thread works as well, so a count of 4 starts three more.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must all have ended before it
    // returns.
    for (auto& t : pool) t.join();
    return built;
}

// Writes the baked tiles as this geometry's cache file (whole or not at all) and removes the
// files of other geometry from the folder. Safe on any thread.
void WriteCache(const std::string& path, const std::string& cacheFolder, uint64_t hash,
                const dtNavMeshParams& params, const NavGeometry& geometry,
                const std::vector<NavTileData>& built) {
    std::string file;
    int written = 0;
    // Tiles with nothing walkable are not written. The count has to match the records that follow,
    // because the reader walks exactly that many and then expects the checksum.
    for (const NavTileData& t : built)
        if (t.data) ++written;
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof kCacheMagic);
    h.version = kCacheVersion;
    h.tileCount = written;
    h.hash = hash;
    std::memcpy(h.orig, params.orig, sizeof h.orig);
    h.tileWidth = params.tileWidth;
    h.tileHeight = params.tileHeight;
    h.maxTiles = params.maxTiles;
    h.maxPolys = params.maxPolys;
    h.tilesX = geometry.tilesX;
    h.tilesZ = geometry.tilesZ;
    Put(file, h);
    for (const NavTileData& t : built)
        if (t.data) {
            Put(file, static_cast<int32_t>(t.size));
            file.append(reinterpret_cast<const char*>(t.data), static_cast<size_t>(t.size));
        }
    // The checksum is computed before Put appends it, so it covers the header and all tiles but
    // not itself.
    Put(file, Checksum(file.data(), file.size()));
    std::string error;
    std::error_code ec;
    // The error code is not looked at here or in the cleanup: whether the write below succeeds is
    // what counts.
    fs::create_directories(cacheFolder, ec);
    // Other geometry's files would only pile up.
    for (const auto& e : fs::directory_iterator(cacheFolder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("navmesh-") && name.ends_with(".bin") && e.path() != path)
            fs::remove(e.path(), ec);
    }
    if (!WriteFileAtomically(path, file, &error))
        Log::Warn("Navigation: cannot write the cache: {}", error);
}

}  // namespace

// Tile, HashOf, BuildNavTile and RebuildArea all take the size from here and must agree on it. The
// floor keeps a tiny radius from exploding the cell count: radius 0.1 would give 0.033 and is
// raised to 0.05.
float EffectiveCellSize(const NavMeshBuildSettings& s) {
    return s.cellSize > 0 ? s.cellSize : std::max(s.agentRadius / 3, 0.05f);
}

// Triangles become a voxel heightfield, then regions, contours, polygons and at last Detour's
// block. Each early return leaves the data null with tx and tz set, so a failed step looks the
// same to callers as a tile with nothing walkable. The caller owns the data.
NavTileData BuildNavTile(const NavGeometry& g, const std::vector<NavBox>& obstacles,
                         const NavMeshBuildSettings& s, int tx, int tz, NavTileScratch* scratch) {
    const auto start = SteadyClock::now();
    NavTileData out;
    out.tx = tx;
    out.tz = tz;
    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = EffectiveCellSize(s);
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Each rounding goes to the cautious side. With cells 0.25 high, a height of 1.8 needs 8 of
    // them (7.2 rounded up), while a climb of 0.4 allows only 1 (1.6 rounded down).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Twelve metres expressed in cells, so 48 at a cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells, not metres: at a cell size of 0.25, 64 cells are 4 square metres and
    // 400 cells are 25.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    // The same reach as the margin in Tile. If this grew alone, the border would lack triangles
    // from next door and the walkable area would be eroded along tile edges. Radius 0.75 with
    // cells of 0.25 gives 3 + 3 = 6 cells, or 1.5 metres.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    // The tile's own square widened by the border on every side. With 16 metre tiles, a border of
    // 1.5 and the grid starting at 0, tile 1 covers 14.5 to 33.5 metres: 76 cells of 0.25, which
    // is the width set above.
    cfg.bmin[0] = g.min.x + static_cast<float>(tx) * g.tileWorld -
                  static_cast<float>(cfg.borderSize) * cfg.cs;
    // Tiles divide only x and z, so each one takes the full height range of the geometry.
    cfg.bmin[1] = g.min.y;
    cfg.bmin[2] = g.min.z + static_cast<float>(tz) * g.tileWorld -
                  static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = g.min.x + static_cast<float>(tx + 1) * g.tileWorld +
                  static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[1] = g.max.y;
    cfg.bmax[2] = g.min.z + static_cast<float>(tz + 1) * g.tileWorld +
                  static_cast<float>(cfg.borderSize) * cfg.cs;

    const std::vector<int>& tris = g.TrisOf(tx, tz);
    if (tris.empty()) return out;

    // Frees the intermediate results on every return path. Stages not reached stay null, which
    // Recast's free functions accept.
    struct Owned {
        rcHeightfield* solid = nullptr;
        rcCompactHeightfield* chf = nullptr;
        rcContourSet* cset = nullptr;
        rcPolyMesh* pmesh = nullptr;
        rcPolyMeshDetail* dmesh = nullptr;
        ~Owned() {
            rcFreeHeightField(solid);
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(cset);
            rcFreePolyMesh(pmesh);
            rcFreePolyMeshDetail(dmesh);
        }
    } o;
    o.solid = rcAllocHeightfield();
    if (!o.solid || !rcCreateHeightfield(&ctx, *o.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                         cfg.cs, cfg.ch))
        return out;
    NavTileScratch own;
    // A worker passes its own lists so their capacity carries over from tile to tile. A whole bake
    // and RebuildTileNow pass none and use the local ones.
    NavTileScratch& lists = scratch ? *scratch : own;
    std::vector<int>& local = lists.local;
    local.clear();
    local.reserve(tris.size() * 3);
    for (int t : tris)
        for (int k = 0; k < 3; ++k) local.push_back(g.tris[static_cast<size_t>(t) * 3 + k]);
    const int ntris = static_cast<int>(tris.size());
    std::vector<unsigned char>& areas = lists.areas;
    // Has to be zeroed each time: the marking below writes only the walkable triangles, so entries
    // left from the previous tile would make steep ones walkable.
    areas.assign(static_cast<size_t>(ntris), 0);
    const int nverts = static_cast<int>(g.verts.size() / 3);
    // The vertices are those of the whole geometry and the indices point into them; only the index
    // list is cut down to this tile.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, local.data(),
                            ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, local.data(), areas.data(), ntris,
                              *o.solid, cfg.walkableClimb))
        return out;
    // This filter can make low steps walkable again, so it runs before the two that take away
    // ledges and spots without headroom. In another order, some of those would come back.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *o.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *o.solid);
    o.chf = rcAllocCompactHeightfield();
    if (!o.chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.solid, *o.chf))
        return out;
    // Obstacles first, so the erosion keeps the agent's radius off them as off any wall.
    for (const NavBox& b : obstacles) {
        // Boxes beyond this tile and its border are skipped. The border counts because an obstacle
        // just outside the tile still pushes the walkable edge back inside it.
        if (b.max.x < cfg.bmin[0] || b.min.x > cfg.bmax[0] || b.max.z < cfg.bmin[2] ||
            b.min.z > cfg.bmax[2])
            continue;
        // Passing the address of x relies on vec3 being three floats in a row.
        rcMarkBoxArea(&ctx, &b.min.x, &b.max.x, RC_NULL_AREA, *o.chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *o.chf)) return out;
    // The region step grows its regions from this distance field, so it cannot come first.
    if (!rcBuildDistanceField(&ctx, *o.chf)) return out;
    // The border size makes the regions leave the border out, so the polygons end at the tile's
    // own edge although the erosion saw past it.
    if (!rcBuildRegions(&ctx, *o.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return out;
    o.cset = rcAllocContourSet();
    if (!o.cset ||
        !rcBuildContours(&ctx, *o.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *o.cset))
        return out;
    if (o.cset->nconts == 0) return out;
    o.pmesh = rcAllocPolyMesh();
    if (!o.pmesh || !rcBuildPolyMesh(&ctx, *o.cset, cfg.maxVertsPerPoly, *o.pmesh)) return out;
    o.dmesh = rcAllocPolyMeshDetail();
    if (!o.dmesh || !rcBuildPolyMeshDetail(&ctx, *o.pmesh, *o.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *o.dmesh))
        return out;
    if (o.pmesh->npolys == 0) return out;
    // Recast leaves the flags at zero, and the query filter would then reject every polygon.
    for (int i = 0; i < o.pmesh->npolys; ++i)
        o.pmesh->flags[i] = o.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    // These pointers borrow from the Recast meshes above. dtCreateNavMeshData copies what it needs
    // into one new block, so that block outlives them.
    dtNavMeshCreateParams p{};
    p.verts = o.pmesh->verts;
    p.vertCount = o.pmesh->nverts;
    p.polys = o.pmesh->polys;
    p.polyAreas = o.pmesh->areas;
    p.polyFlags = o.pmesh->flags;
    p.polyCount = o.pmesh->npolys;
    p.nvp = o.pmesh->nvp;
    p.detailMeshes = o.dmesh->meshes;
    p.detailVerts = o.dmesh->verts;
    p.detailVertsCount = o.dmesh->nverts;
    p.detailTris = o.dmesh->tris;
    p.detailTriCount = o.dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = tx;
    // Detour calls the second grid axis y; here it is the world's z. The cache check compares a
    // tile's y with tilesZ for the same reason.
    p.tileY = tz;
    // Swap looks for the old tile on layer 0, so a rebuilt tile must be on it too.
    p.tileLayer = 0;
    rcVcopy(p.bmin, o.pmesh->bmin);
    rcVcopy(p.bmax, o.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
        out.data = nullptr;
        out.size = 0;
    }
    // Early returns skip this, so a tile that came out empty before this point reports 0.
    out.milliseconds = MsSince(start);
    return out;
}

// ---- the tile workers -----------------------------------------------------------------------

NavTileWorkers::~NavTileWorkers() {
    // A worker in the middle of a tile finishes it before it sees quit, so the join may wait that
    // long. Setting quit under the lock keeps a worker that is just about to sleep from missing
    // the notification.
    for (auto& w : workers_) {
        if (!w) continue;
        {
            std::lock_guard lock(w->mutex);
            w->quit = true;
        }
        w->changed.notify_all();
        if (w->thread.joinable()) w->thread.join();
        // Frees a tile that was built but never taken. Take empties the result, so a tile already
        // handed over is not freed twice.
        dtFree(w->result.data);
    }
}

void NavTileWorkers::StartThreads() {
    if (started_) return;
    started_ = true;
    for (auto& w : workers_) {
        // Each worker lives on the heap because its thread keeps a reference to it and its mutex
        // cannot be moved. It must be complete before the thread starts.
        w = std::make_unique<Worker>();
        w->thread = std::thread(Loop, std::ref(*w));
    }
}

void NavTileWorkers::Loop(Worker& w) {
    std::unique_lock lock(w.mutex);
    for (;;) {
        // The condition also covers work handed over before the thread first got here, and
        // wake-ups without cause. A quit wins over a tile that has not been started.
        w.changed.wait(lock, [&] { return w.quit || w.state == Worker::State::Building; });
        if (w.quit) return;
        // The main thread leaves the worker's fields alone while it builds.
        lock.unlock();
        NavTileData t = BuildNavTile(*w.geometry, w.boxes, w.settings, w.tx, w.tz, &w.scratch);
        lock.lock();
        // Copies only the pointer; the result now owns the tile until Take collects it.
        w.result = t;
        w.state = Worker::State::Built;
        w.changed.notify_all();
    }
}

// Called on the main thread without the workers' locks, hence the need for idle workers. Each
// triangle takes three indices but one area.
void NavTileWorkers::Prepare(size_t triangles, size_t obstacles) {
    for (auto& w : workers_) {
        if (!w) continue;
        // Only while no tile builds (a bake has taken every job back first).
        w->boxes.reserve(obstacles);
        w->scratch.local.reserve(triangles * 3);
        w->scratch.areas.reserve(triangles);
    }
}

// Looks at the main thread's own flag rather than the state, so it needs no lock. A worker whose
// tile is built but not yet taken still counts as busy.
int NavTileWorkers::Free() const {
    if (!started_) return -1;
    for (int i = 0; i < kCount; ++i)
        if (!workers_[i]->busy) return i;
    return -1;
}

// Expects a worker from Free whose boxes are already filled. They are written without the lock,
// but locking here makes them visible to the worker, which takes the same mutex before it looks.
void NavTileWorkers::Run(int worker, std::shared_ptr<const NavGeometry> geometry,
                         const NavMeshBuildSettings& s, int tx, int tz) {
    Worker& w = *workers_[worker];
    w.busy = true;
    {
        std::lock_guard lock(w.mutex);
        // The worker holds its own share of the geometry, so the triangles stay alive until its
        // tile is taken.
        w.geometry = std::move(geometry);
        w.settings = s;
        w.tx = tx;
        w.tz = tz;
        w.state = Worker::State::Building;
    }
    w.changed.notify_all();
}

// Only for a worker that was given a tile with Run: a free one never reaches Built, and the wait
// would not end. The caller owns the returned data.
NavTileData NavTileWorkers::Take(int worker) {
    Worker& w = *workers_[worker];
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&] { return w.state == Worker::State::Built; });
    NavTileData t = w.result;
    w.result = {};
    w.geometry.reset();
    w.state = Worker::State::Free;
    w.busy = false;
    return t;
}

// ---- the system -----------------------------------------------------------------------------

void NavMesh::Impl::Release() {
    // Waits for the background bake to end, since it cannot be stopped halfway, so a Clear or a
    // new Bake during one blocks. Its tiles are not in any mesh yet and are freed one by one.
    if (bake) {
        for (NavTileData& t : bake->tiles.get()) dtFree(t.data);
        dtFreeNavMesh(bake->mesh);
        bake.reset();
    }
    for (Job& j : jobs) {
        NavTileData t = workers.Take(j.worker);
        dtFree(t.data);
    }
    jobs.clear();
    pending.clear();
    // The indices belong to the crowd freed below. The agents stay in the list, so they remain
    // known to the next mesh.
    for (NavMeshAgent* a : agents) {
        a->crowdIndex_ = -1;
        a->requested_ = false;
    }
    // The crowd and the query both point into the mesh, so they go first. Setting each pointer to
    // null allows Release to run twice, as when Open fails after its own Release and the system is
    // shut down later.
    dtFreeCrowd(crowd);
    crowd = nullptr;
    dtFreeNavMeshQuery(query);
    query = nullptr;
    dtFreeNavMesh(mesh);
    mesh = nullptr;
    geometry.reset();
}

// Takes over t.data on every path: the mesh owns it, or it is freed. A tile without data only
// removes the old one, which is how an area that an obstacle covers fully becomes a hole.
void NavMesh::Impl::Swap(NavTileData& t) {
    if (!mesh) {
        dtFree(t.data);
        return;
    }
    // The old tile has to go first, because Detour refuses a second one at the same place. Its
    // data is freed with it, as it was added with DT_TILE_FREE_DATA.
    if (dtTileRef old = mesh->getTileRefAt(t.tx, t.tz, 0)) mesh->removeTile(old, nullptr, nullptr);
    if (t.data && dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr)))
        dtFree(t.data);
    t.data = nullptr;
}

// Skips obstacles that were destroyed or switched off without leaving the list. Clearing keeps the
// capacity, so a worker's list can be refilled without allocating.
void NavMesh::Impl::ObstacleBoxes(std::vector<NavBox>& out) const {
    out.clear();
    for (const Ref<NavMeshObstacle>& r : obstacles)
        if (NavMeshObstacle* o = r.get(); o && o->isActiveAndEnabled()) {
            NavBox b;
            o->Bounds(b.min, b.max);
            out.push_back(b);
        }
}

// The boxes are read when a tile starts, not when it was queued, so several changes made while it
// waits are covered by one build.
void NavMesh::Impl::StartJobs(const NavMeshBuildSettings& s) {
    if (!geometry) return;
    workers.StartThreads();
    while (jobs.size() < kMaxJobs && !pending.empty()) {
        const int worker = workers.Free();
        if (worker < 0) return;
        const auto [tx, tz] = pending.front();
        pending.erase(pending.begin());
        ObstacleBoxes(workers.Boxes(worker));
        workers.Run(worker, geometry, s, tx, tz);
        jobs.push_back(Job{worker, 0});
    }
}

// Ages every job by one per call, so it counts frames only if called once per frame. Jobs are in
// starting order and the first is never younger than the next, so the loop can stop at the first
// that is too young. One with 3 counted frames goes in on this call, and Take waits if its tile is
// not ready.
void NavMesh::Impl::FinishJobs(bool all) {
    for (Job& j : jobs) ++j.frames;
    size_t done = 0;
    while (done < jobs.size() && (all || jobs[done].frames >= kJobFrames)) {
        NavTileData t = workers.Take(jobs[done].worker);
        Swap(t);
        ++done;
    }
    jobs.erase(jobs.begin(), jobs.begin() + static_cast<std::ptrdiff_t>(done));
}

dtPolyRef NavMesh::Impl::Nearest(vec3 p, const float* halfExtents, vec3* out) const {
    if (!query) return 0;
    dtPolyRef ref = 0;
    float nearest[3];
    // The search also succeeds when no polygon is in the box and then returns a zero reference, so
    // both are tested. On failure `out` is left as it was.
    if (dtStatusFailed(query->findNearestPoly(&p.x, halfExtents, &filter, &ref, nearest)) || !ref)
        return 0;
    if (out) *out = vec3(nearest[0], nearest[1], nearest[2]);
    return ref;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {
    impl_->filter.setIncludeFlags(kWalkableFlag);
    impl_->filter.setExcludeFlags(0);
}

// Defined here because the unique_ptr can only delete Impl where its full definition is known.
NavMesh::~NavMesh() = default;

NavMesh* NavMesh::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<NavMesh>() : nullptr;
}

// False during a background bake as well, because Bake moves the unfinished mesh out of `mesh`
// until FinishBake.
bool NavMesh::ready() const {
    return impl_->mesh != nullptr;
}

bool NavMesh::baking() const {
    return impl_->bake.has_value();
}

void NavMesh::Clear() {
    impl_->Release();
}

// Unlike Clear, this forgets the agents and obstacles too. Release has to come first, since it
// resets the agents through that list.
void NavMesh::Shutdown() {
    impl_->Release();
    impl_->agents.clear();
    impl_->obstacles.clear();
}

// With background bakes on, true means only that the bake has started: ready() stays false, and
// the report holds the triangle count and cache path but no tiles or time. In the other cases true
// means the mesh can be used.
bool NavMesh::Bake(World& world, const NavMeshBuildSettings& settings,
                   const std::string& cacheFolder, NavMeshBakeReport* report) {
    const auto start = SteadyClock::now();
    Impl& m = *impl_;
    m.Release();
    settings_ = settings;
    auto geometry = std::make_shared<NavGeometry>();
    Gather(world, settings, *geometry);
    NavMeshBakeReport local;
    NavMeshBakeReport& r = report ? *report : local;
    // Wiped first, so a bake that fails early leaves no numbers from an earlier one.
    r = {};
    r.triangles = static_cast<int>(geometry->tris.size() / 3);
    if (geometry->tris.empty()) {
        Log::Warn("Navigation: no static colliders to walk on; no navigation mesh");
        return false;
    }
    Tile(*geometry, settings);
    // Obstacles present now are part of the baked state.
    m.obstacles.clear();
    world.ForEachObject([&](SceneObject& o) {
        if (auto* ob = o.GetComponent<NavMeshObstacle>(); ob && ob->isActiveAndEnabled())
            m.obstacles.emplace_back(ob);
    });
    std::vector<NavBox> boxes;
    m.ObstacleBoxes(boxes);
    const uint64_t hash = HashOf(*geometry, boxes, settings);
    const dtNavMeshParams params = ParamsFor(*geometry);

    m.mesh = dtAllocNavMesh();
    if (!m.mesh || dtStatusFailed(m.mesh->init(&params))) {
        Log::Error("Navigation: cannot set up a mesh of {} tiles", params.maxTiles);
        m.Release();
        return false;
    }

    // The cache: this geometry's file, whole and sound, or nothing from it at all.
    bool loaded = false;
    std::string path;
    if (!cacheFolder.empty()) {
        path = CachePath(cacheFolder, hash);
        r.cachePath = path;
        std::string bytes, why;
        if (ReadCacheFile(path, bytes, why)) {
            // These point into `bytes`, which must stay unchanged until the tiles are copied
            // below.
            std::vector<std::pair<const unsigned char*, int>> tiles;
            auto check = [&]() -> bool {
                // Makes room for both the header and the checksum, so the subtractions that follow
                // cannot wrap below zero.
                if (bytes.size() < sizeof(CacheHeader) + sizeof(uint64_t))
                    return why = "shorter than its header", false;
                uint64_t sum;
                std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
                if (sum != Checksum(bytes.data(), bytes.size() - sizeof sum))
                    return why = "its checksum does not match", false;
                CacheHeader h;
                std::memcpy(&h, bytes.data(), sizeof h);
                if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0 ||
                    h.version != kCacheVersion)
                    return why = "not a navigation cache of this version", false;
                // The mesh was already set up with these limits and this grid, so tiles made for
                // others would not fit it.
                if (h.hash != hash || h.tilesX != geometry->tilesX ||
                    h.tilesZ != geometry->tilesZ || h.maxTiles != params.maxTiles ||
                    h.maxPolys != params.maxPolys)
                    return why = "made for other geometry", false;
                if (h.tileCount < 0 || h.tileCount > geometry->tilesX * geometry->tilesZ)
                    return why = "an impossible tile count", false;
                size_t at = sizeof h;
                const size_t end = bytes.size() - sizeof(uint64_t);
                for (int i = 0; i < h.tileCount; ++i) {
                    int32_t size = 0;
                    // `at` never passes `end`, because each step is checked against what is left
                    // before it is taken. The unsigned difference therefore stays valid.
                    if (end - at < sizeof size) return why = "cut short", false;
                    std::memcpy(&size, bytes.data() + at, sizeof size);
                    at += sizeof size;
                    if (size <= 0 || static_cast<size_t>(size) > end - at)
                        return why = "a tile past the end", false;
                    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + at);
                    if (!TileDataSound(data, size, why)) return false;
                    dtMeshHeader th;
                    std::memcpy(&th, data, sizeof th);
                    if (th.x < 0 || th.x >= h.tilesX || th.y < 0 || th.y >= h.tilesZ ||
                        th.layer != 0)
                        return why = "a tile outside the grid", false;
                    tiles.emplace_back(data, size);
                    at += static_cast<size_t>(size);
                }
                if (at != end) return why = "trailing bytes", false;
                return true;
            };
            if (check()) {
                loaded = true;
                // No tile is added before the whole file has passed. Each is copied because the
                // mesh frees its tiles with dtFree, which memory inside a string would not
                // survive.
                for (auto [data, size] : tiles) {
                    auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
                    std::memcpy(copy, data, static_cast<size_t>(size));
                    if (dtStatusFailed(
                            m.mesh->addTile(copy, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                        dtFree(copy);
                        loaded = false;
                        why = "a tile Detour refused";
                        break;
                    }
                }
                if (!loaded) {
                    // Some tiles may be in already, so the mesh is dropped and the bake starts
                    // from an empty one.
                    dtFreeNavMesh(m.mesh);
                    m.mesh = dtAllocNavMesh();
                    m.mesh->init(&params);
                }
            }
        }
        // A missing file is the normal case for new geometry and gets no warning.
        if (!loaded && why != "missing")
            Log::Warn("Navigation: cache '{}' is {}; baking again", path, why);
    }

    if (!loaded) {
        if (backgroundBakes_) {
            // The tiles and the cache file are made off this thread; Update puts them in.
            Impl::Bake b;
            // The mesh waits with the bake, so path queries and ready() find none until FinishBake
            // puts it in place.
            b.mesh = m.mesh;
            m.mesh = nullptr;
            b.geometry = geometry;
            // Kept so that FinishBake can tell which obstacles changed while the tiles were
            // building.
            b.obstacles = boxes;
            b.start = start;
            // Everything is captured by value and the geometry is shared, so the world may change
            // or unload while the thread runs.
            b.tiles = std::async(
                std::launch::async, [geometry, boxes, settings, params, hash, path, cacheFolder] {
                    std::vector<NavTileData> built = BuildAllTiles(*geometry, boxes, settings);
                    if (!path.empty())
                        WriteCache(path, cacheFolder, hash, params, *geometry, built);
                    return built;
                });
            m.bake = std::move(b);
            return true;
        }
        std::vector<NavTileData> built = BuildAllTiles(*geometry, boxes, settings);
        // Has to come before the swap, which hands each tile's data to the mesh and clears the
        // pointer; written afterwards, the file would hold no tiles.
        if (!path.empty()) WriteCache(path, cacheFolder, hash, params, *geometry, built);
        for (NavTileData& t : built) m.Swap(t);
    }
    // Open reads the tile lists through this member, so it is set first.
    m.geometry = geometry;
    return m.Open(settings, loaded, start, r);
}

bool NavMesh::Impl::Open(const NavMeshBuildSettings& settings, bool fromCache,
                         SteadyClock::time_point start, NavMeshBakeReport& r) {
    // Rebuilds later in the game find their workers waiting, with room for the largest tile,
    // and room for every tile queued.
    workers.StartThreads();
    size_t mostTris = 0;
    for (const std::vector<int>& tris : geometry->tileTris)
        mostTris = std::max(mostTris, tris.size());
    workers.Prepare(mostTris, obstacles.size() + 16);
    // RebuildArea never queues a tile twice, so one place per tile is enough and the queue does
    // not grow during play.
    pending.reserve(static_cast<size_t>(geometry->tilesX * geometry->tilesZ));
    query = dtAllocNavMeshQuery();
    crowd = dtAllocCrowd();
    // The crowd is set up for agents of up to twice the baked radius, but at least 4: radius 0.5
    // gives 4, radius 2.5 gives 5.
    if (!query || dtStatusFailed(query->init(mesh, 2048)) || !crowd ||
        !crowd->init(kMaxAgents, std::max(settings.agentRadius * 2, 4.0f), mesh)) {
        Log::Error("Navigation: cannot set up the path queries");
        Release();
        return false;
    }
    // Detour returns these read-only, so a copy is changed and stored back in the same slot. Slot
    // 0 of the filters likewise gets the filter used for path queries.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    *crowd->getEditableFilter(0) = filter;

    int tiles = 0;
    // Through a const pointer because Detour's non-const getTile is private.
    const dtNavMesh* cm = mesh;
    // The mesh has slots for a power of two of tiles, often more than the grid has, and a slot
    // without a header is empty.
    for (int i = 0; i < cm->getMaxTiles(); ++i)
        if (const dtMeshTile* t = cm->getTile(i); t && t->header) ++tiles;
    r.fromCache = fromCache;
    r.tiles = tiles;
    r.milliseconds = MsSince(start);
    Log::Info("Navigation mesh: {} tiles {} in {:.1f} ms", tiles,
              fromCache ? "read from the cache" : "baked", r.milliseconds);
    if (tiles == 0) {
        Log::Warn("Navigation: nothing walkable in the loaded scenes");
        // A mesh without tiles is taken down again, so ready() is true only when there is
        // something to walk on.
        Release();
        return false;
    }
    return true;
}

std::vector<NavBox> NavMesh::Impl::FinishBake(const NavMeshBuildSettings& settings) {
    Bake b = std::move(*bake);
    // Emptied before the rest runs: its future can be read only once, and Open may call Release,
    // which would wait on it again.
    bake.reset();
    std::vector<NavTileData> built = b.tiles.get();
    // Set before the swaps, since Swap frees a tile when there is no mesh to put it in.
    mesh = b.mesh;
    for (NavTileData& t : built) Swap(t);
    geometry = b.geometry;
    NavMeshBakeReport report;
    if (!Open(settings, false, b.start, report)) return {};
    // Obstacles that came or went while the tiles were building: their tiles again.
    std::vector<NavBox> now;
    ObstacleBoxes(now);
    auto same = [](const NavBox& x, const NavBox& y) { return x.min == y.min && x.max == y.max; };
    auto missing = [&](const NavBox& x, const std::vector<NavBox>& in) {
        return std::none_of(in.begin(), in.end(), [&](const NavBox& y) { return same(x, y); });
    };
    // An obstacle that moved from A to B gives both boxes: A so the ground there comes back, B so
    // it is cut out. The exact comparison is fine because an unmoved obstacle should report the
    // same numbers.
    std::vector<NavBox> changed;
    for (const NavBox& x : b.obstacles)
        if (missing(x, now)) changed.push_back(x);
    for (const NavBox& x : now)
        if (missing(x, b.obstacles)) changed.push_back(x);
    return changed;
}

void NavMesh::TileAt(vec3 p, int& tx, int& tz) const {
    const NavGeometry* g = impl_->geometry.get();
    if (!g) {
        tx = tz = -1;
        return;
    }
    // Rounded down rather than cut, so a point just before the grid gives -1 and not 0. The result
    // is not limited to the grid; callers do that.
    tx = static_cast<int>(std::floor((p.x - g->min.x) / g->tileWorld));
    tz = static_cast<int>(std::floor((p.z - g->min.z) / g->tileWorld));
}

void NavMesh::RebuildArea(vec3 min, vec3 max) {
    const NavGeometry* g = impl_->geometry.get();
    // During a background bake there is no geometry yet, so nothing is queued; FinishBake finds
    // those changes by comparing boxes.
    if (!g) return;
    // The erosion and the tile border reach this far beyond the box.
    const float margin = settings_.agentRadius + 4 * EffectiveCellSize(settings_);
    int x0, z0, x1, z1;
    TileAt(min - vec3(margin), x0, z0);
    TileAt(max + vec3(margin), x1, z1);
    // A box wholly outside the grid leaves the range empty: tiles 7 to 8 in a grid of 5 become 7
    // to 4, and the loop does nothing.
    x0 = std::max(x0, 0);
    z0 = std::max(z0, 0);
    x1 = std::min(x1, g->tilesX - 1);
    z1 = std::min(z1, g->tilesZ - 1);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            // Only waiting tiles are compared, not those being built. A tile already on a worker
            // was given the older boxes, so it has to be queued again.
            auto tile = std::make_pair(x, z);
            if (std::find(impl_->pending.begin(), impl_->pending.end(), tile) ==
                impl_->pending.end())
                impl_->pending.push_back(tile);
        }
}

// A tile that is building and also queued again counts twice. A background bake does not count.
size_t NavMesh::pendingTiles() const {
    return impl_->pending.size() + impl_->jobs.size();
}

// Ignores the frame delay and waits for all. Ten queued tiles go through in rounds of 4, 4 and 2.
// It ends because tiles are queued only while there is geometry, and Release clears both; without
// geometry StartJobs would do nothing forever.
void NavMesh::FinishRebuilds() {
    Impl& m = *impl_;
    while (!m.jobs.empty() || !m.pending.empty()) {
        m.FinishJobs(true);
        m.StartJobs(settings_);
    }
}

// Builds on the calling thread, past the queue and the frame delay, and returns the build time in
// milliseconds. The result is 0 outside the grid, without a mesh, or when the tile has no
// triangles.
double NavMesh::RebuildTileNow(int tx, int tz) {
    Impl& m = *impl_;
    if (!m.geometry || tx < 0 || tz < 0 || tx >= m.geometry->tilesX || tz >= m.geometry->tilesZ)
        return 0;
    std::vector<NavBox> boxes;
    m.ObstacleBoxes(boxes);
    NavTileData t = BuildNavTile(*m.geometry, boxes, settings_, tx, tz);
    const double ms = t.milliseconds;
    m.Swap(t);
    return ms;
}

// The list changes only if the obstacle is not already in the wanted state, so repeated calls do
// not add it twice. Its tiles are queued either way: to cut it out, or to give the ground back.
void NavMesh::ObstacleChanged(const NavMeshObstacle& o, bool enabled) {
    Impl& m = *impl_;
    auto it = std::find_if(m.obstacles.begin(), m.obstacles.end(),
                           [&](const Ref<NavMeshObstacle>& r) { return r.get() == &o; });
    if (enabled && it == m.obstacles.end())
        m.obstacles.emplace_back(const_cast<NavMeshObstacle*>(&o));
    if (!enabled && it != m.obstacles.end()) m.obstacles.erase(it);
    vec3 lo, hi;
    o.Bounds(lo, hi);
    RebuildArea(lo, hi);
}

bool NavMesh::SamplePosition(vec3 position, float maxDistance, vec3& hit) const {
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    vec3 p;
    if (!impl_->Nearest(position, ext, &p)) return false;
    // The search box is a cube whose corners lie further off than maxDistance: with 2, a point at
    // (1.8, 0, 1.8) is inside it but 2.55 away, so it is turned down.
    if (glm::length(p - position) > maxDistance) return false;
    hit = p;
    return true;
}

bool NavMesh::CalculatePath(vec3 from, vec3 to, int /*areaMask*/, NavMeshPath& path) const {
    // Cleared first, so a failed call never leaves an older path's corners behind.
    path.ClearCorners();
    const Impl& m = *impl_;
    if (!m.query) return false;
    // How far an end may lie from the mesh: with radius 0.5 that is 2 metres sideways, and the
    // agent's height up or down.
    const float ext[3] = {settings_.agentRadius * 2 + 1, settings_.agentHeight,
                          settings_.agentRadius * 2 + 1};
    vec3 a, b;
    const dtPolyRef startRef = m.Nearest(from, ext, &a);
    const dtPolyRef endRef = m.Nearest(to, ext, &b);
    if (!startRef || !endRef) return false;
    constexpr int kMaxPolys = 512;
    dtPolyRef polys[kMaxPolys];
    int npolys = 0;
    if (dtStatusFailed(m.query->findPath(startRef, endRef, &a.x, &b.x, &m.filter, polys, &npolys,
                                         kMaxPolys)) ||
        npolys == 0)
        return false;
    vec3 end = b;
    // findPath also succeeds when the goal cannot be reached and then ends at the polygon closest
    // to it. A route cut off at kMaxPolys ends short as well, so the last polygon tells whether
    // the path is whole.
    const bool complete = polys[npolys - 1] == endRef;
    // The end is moved onto the last polygon reached, because the straight path has to finish
    // inside the corridor it is given.
    if (!complete) m.query->closestPointOnPoly(polys[npolys - 1], &b.x, &end.x, nullptr);
    float straight[kMaxPolys * 3];
    int ncorners = 0;
    if (dtStatusFailed(m.query->findStraightPath(&a.x, &end.x, polys, npolys, straight, nullptr,
                                                 nullptr, &ncorners, kMaxPolys)))
        return false;
    path.corners.reserve(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i)
        path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    path.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

void NavMesh::DrawDebug(unsigned layers, DebugLines& out) const {
    if (!(layers & kDebugNavPaths) || !impl_->mesh) return;
    constexpr Color kEdge{0.2f, 0.8f, 0.9f, 0.6f};
    constexpr Color kBorder{0.1f, 0.4f, 1, 1};
    const dtNavMesh* mesh = impl_->mesh;
    // Raised a little so the lines do not flicker against the ground they lie on.
    const vec3 lift(0, 0.1f, 0);
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh->getTile(i);
        if (!t || !t->header) continue;
        for (int p = 0; p < t->header->polyCount; ++p) {
            const dtPoly& poly = t->polys[p];
            for (int k = 0; k < poly.vertCount; ++k) {
                const int n = (k + 1) % poly.vertCount;
                // Stored plus one, with 0 for a border. If polygons 3 and 7 share an edge, 3 holds
                // 8 and draws it, while 7 holds 4 and skips it because 3 is lower. Edges to
                // another tile are not matched up, so each side draws its own.
                const unsigned short nei = poly.neis[k];
                // Inner edges once (from the lower index), borders always.
                if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 < p) continue;
                const float* a = &t->verts[poly.verts[k] * 3];
                const float* b = &t->verts[poly.verts[n] * 3];
                out.Line(vec3(a[0], a[1], a[2]) + lift, vec3(b[0], b[1], b[2]) + lift,
                         nei == 0 ? kBorder : kEdge);
            }
        }
    }
}

namespace Navigation {
bool CalculatePath(vec3 from, vec3 to, int areaMask, NavMeshPath& path) {
    NavMesh* nav = NavMesh::Current();
    if (!nav) {
        // Cleared here too, so callers find no stale corners after a failure, whether or not there
        // is a navigation system.
        path.ClearCorners();
        return false;
    }
    return nav->CalculatePath(from, to, areaMask, path);
}
}  // namespace Navigation
