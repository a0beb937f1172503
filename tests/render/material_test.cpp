// Materials and renderers: the shared asset against each renderer's own instances, material files
// read once with their errors located, and the primitive meshes the back end will draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "support/test_world.h"

namespace {

// Checks how renderers share and copy materials, how broken material files are reported, and the
// shape of the primitive meshes. Scene tests load JSON and compare the materials each renderer
// draws with. The broken-file test writes into a temporary folder and points the content root
// there. That root is shared by the whole process, so the destructor resets it; otherwise a later
// test would look for shipped materials in a deleted folder. The mesh test needs no world.
class MaterialTest : public TestWorld {
  protected:
    ~MaterialTest() override { Materials::SetContentRoot({}); }

    // A content folder of its own with one material file.
    void WriteMaterial(const std::string& name, const std::string& text) {
        // Does nothing when the folder exists, so one test can write several times.
        std::filesystem::create_directories(content.path() + "/materials");
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // anything loads it.
        std::ofstream(content / ("materials/" + name)) << text;
        // From here on shipped materials are out of reach for this test; only files written to the
        // temporary folder are found.
        Materials::SetContentRoot(content.path());
    }

    TempDir content;
};

TEST_F(MaterialTest, EachRendererChangesItsOwnCopyAndTheSharedAssetStays) {
    // B names no mesh, which is what the Box check below relies on. Both objects name the same fur
    // file.
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
        { "id": "A", "components": [ { "type": "MeshRenderer", "mesh": "Sphere",
            "materials": [ "materials/fur.material.json", "materials/glass.material.json" ] } ] },
        { "id": "B", "components": [ { "type": "MeshRenderer",
            "materials": [ "materials/fur.material.json" ] } ] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    auto& a = *world.Find("A")->GetComponent<MeshRenderer>();
    auto& b = *world.Find("B")->GetComponent<MeshRenderer>();
    EXPECT_EQ(a.mesh, PrimitiveMesh::Sphere);
    EXPECT_EQ(b.mesh, PrimitiveMesh::Box);
    ASSERT_EQ(a.sharedMaterials.size(), 2u);
    EXPECT_EQ(a.sharedMaterials[0], b.sharedMaterials[0]) << "one asset per path";
    // Kept by value as the baseline, so a later change to the shared asset would show up against
    // it.
    const Color fur = a.sharedMaterials[0]->GetColor("_Color");
    // This number comes from the shipped glass file, so editing that file can fail this test.
    EXPECT_FLOAT_EQ(a.sharedMaterials[1]->GetFloat("_Alpha"), 0.5f);

    // Must come before the first materials() call, which makes the renderer's own copies.
    EXPECT_EQ(a.DrawnMaterial(0), a.sharedMaterials[0].get()) << "no copy until one is asked for";
    a.materials()[0]->SetColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(a.material(), a.materials()[0].get()) << "made once";
    EXPECT_EQ(a.DrawnMaterial(0)->GetColor("_Color"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(a.sharedMaterials[0]->GetColor("_Color"), fur);
    EXPECT_EQ(b.DrawnMaterial(0)->GetColor("_Color"), fur);

    // A copy of the object shares the assets and starts from them, not from A's tint.
    SceneObject* c = world.Instantiate(*world.Find("A"));
    // A is already red at this point, so finding the fur colour here shows the new copy came from
    // the shared asset.
    auto& copy = *c->GetComponent<MeshRenderer>();
    EXPECT_EQ(copy.mesh, PrimitiveMesh::Sphere);
    EXPECT_EQ(copy.materials()[0]->GetColor("_Color"), fur);
    EXPECT_NE(copy.materials()[0], a.materials()[0]);
}

// A missing colour reads as white and a missing float as 0, so only HasProperty can tell a missing
// property from one set to those values.
TEST_F(MaterialTest, PropertiesAddWhenSetAndReadNeutralWhenMissing) {
    Material m("test");
    EXPECT_FALSE(m.HasProperty("_EmissionColor"));
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::White());
    EXPECT_EQ(m.GetFloat("_Alpha"), 0);
    m.SetColor("_EmissionColor", {0, 1, 0, 1});
    m.SetFloat("_Alpha", 0.25f);
    // Setting the same name again replaces the value: the list still has one entry, now 0.5.
    m.SetFloat("_Alpha", 0.5f);
    EXPECT_TRUE(m.HasProperty("_EmissionColor"));
    EXPECT_EQ(m.GetColor("_EmissionColor"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(m.GetFloat("_Alpha"), 0.5f);
    EXPECT_EQ(m.floats().size(), 1u);
}

TEST_F(MaterialTest, BrokenMaterialsAreLocatedInTheirFileAndAtTheSceneField) {
    // The message is only the start of the expected error, so the wording after it may vary.
    struct Case {
        const char* text;
        const char* message;
    };
    // Parsed files are located by a JSON path, with "/" for the root. Text that does not parse has
    // no such path and is located by its line.
    const Case cases[] = {
        {R"({ "colors": { "_Color": [1, 0] } })",
         "content/materials/bad.material.json: /colors/_Color: expected a colour"},
        {R"({ "floats": { "_Alpha": "half" } })",
         "content/materials/bad.material.json: /floats/_Alpha: expected a number"},
        {R"({ "colours": {} })", "content/materials/bad.material.json: /colours: unknown key"},
        {R"({ "mainTexture": "../../etc/passwd" })",
         "content/materials/bad.material.json: /mainTexture: "},
        {R"([1, 2])", "content/materials/bad.material.json: /: expected a material object"},
        {R"({ "shader": )", "content/materials/bad.material.json: line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same file name, so a result remembered from the case before
        // would bring back the wrong message.
        WriteMaterial("bad.material.json", c.text);
        std::string error;
        EXPECT_EQ(Materials::Load("materials/bad.material.json", error), nullptr);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
    // The scene names the field that asked for it and carries the file's own message.
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
        { "id": "A", "components": [ { "type": "MeshRenderer",
            "materials": [ "materials/missing.material.json" ] } ] } ] })");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    // The error joins two places: the scene field, here the first entry of the materials list, and
    // then the material file it names.
    EXPECT_EQ(r.errors[0].rfind("content/scenes/test.json: /objects/0/components/0/materials/0: "
                                "content/materials/missing.material.json",
                                0),
              0u)
        << r.errors[0];

    // A failure is not kept: the fixed file loads.
    WriteMaterial("bad.material.json", R"({ "colors": { "_Color": "#ff000080" } })");
    std::string error;
    MaterialRef fixed = Materials::Load("materials/bad.material.json", error);
    ASSERT_TRUE(fixed) << error;
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance.
    EXPECT_NEAR(fixed->GetColor("_Color").a, 0.5f, 0.01f);
}

// Materials no scene names yet are still shipped: each must load and carry the tint the flash
// and the back end use.
TEST_F(MaterialTest, EveryShippedMaterialLoads) {
    int count = 0;
    // Takes every entry directly in the folder to be a material, so any other file put there fails
    // the test.
    for (const auto& entry :
         std::filesystem::directory_iterator(Materials::ContentRoot() + "/materials")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::string error;
        MaterialRef m = Materials::Load("materials/" + name, error);
        ASSERT_TRUE(m) << error;
        EXPECT_TRUE(m->HasProperty("_Color"));
        ++count;
    }
    // Without a minimum, an empty folder would pass with nothing checked.
    EXPECT_GE(count, 9);
}

TEST(Mesh, PrimitivesHaveUnitSizeUnitNormalsAndTrianglesFacingOut) {
    struct Case {
        PrimitiveMesh shape;
        vec3 size;
    };
    // Capsule and cylinder are two units tall, and the plane has no height.
    const Case cases[] = {
        {PrimitiveMesh::Box, {1, 1, 1}},     {PrimitiveMesh::Sphere, {1, 1, 1}},
        {PrimitiveMesh::Capsule, {1, 2, 1}}, {PrimitiveMesh::Cylinder, {1, 2, 1}},
        {PrimitiveMesh::Cone, {1, 1, 1}},    {PrimitiveMesh::Plane, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        const Mesh& m = Mesh::Primitive(c.shape);
        SCOPED_TRACE(static_cast<int>(c.shape));
        ASSERT_GT(m.triangleCount(), 0u);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_EQ(m.normals.size(), m.vertices.size());
        // The length of the difference covers all three axes in one check.
        EXPECT_NEAR(glm::length(m.boundsMax() - m.boundsMin() - c.size), 0, 1e-4f);
        EXPECT_NEAR(glm::length(m.boundsMax() + m.boundsMin()), 0, 1e-4f) << "centred";
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            // Indices are checked before they are used, as one past the end would read outside the
            // vertex list.
            ASSERT_LT(std::max({m.indices[i], m.indices[i + 1], m.indices[i + 2]}),
                      m.vertices.size());
            const vec3 a = m.vertices[m.indices[i]], b = m.vertices[m.indices[i + 1]],
                       d = m.vertices[m.indices[i + 2]];
            // The direction follows the winding order of the corners, and the length is twice the
            // triangle's area, so zero means a collapsed triangle.
            const vec3 n = glm::cross(b - a, d - a);
            ASSERT_GT(glm::length(n), 0) << "no sliver triangles";
            // Every shape is convex around its centre (the plane faces up).
            const vec3 outward = c.shape == PrimitiveMesh::Plane ? vec3(0, 1, 0) : (a + b + d);
            // The sum of the corners is three times the triangle's middle, so it points away from
            // the centre at the origin. For the plane that sum lies in the plane itself and the
            // dot product would be 0, hence the fixed up vector.
            EXPECT_GT(glm::dot(n, outward), 0) << "triangle " << i / 3;
            EXPECT_NEAR(glm::length(m.normals[m.indices[i]]), 1, 1e-4f);
        }
    }
}

}  // namespace
