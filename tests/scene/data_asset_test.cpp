// Data assets named by content path in scene data: one record per file shared by every field that
// names it, and every fault of the file or the field reported with both places.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/reflect/registry.h"
#include "platform/scene/data_asset.h"
#include "support/test_world.h"

using ::testing::HasSubstr;

namespace {

// A plain record with no Component base, so it can only reach a scene through a DataAsset field.
// The fixture registers both members by name, and those names are the keys that a tuning file may
// hold.
struct Tuning {
    float speed = 1;
    std::vector<vec3> points;
};

// The scene gives objects A and B a Tuned each, so one load has two separate fields that can name
// the same file or different ones.
struct Tuned : Component {
    DataAsset<Tuning> tuning;
};

class DataAssetTest : public TestWorld {
  protected:
    // Registers the types under the names that scene text and error messages use: "TestTuning" for
    // the record, "TestTuned" for the component. This has to come before any load. The member
    // `content` is already constructed when this body runs, so its path can serve as the content
    // root.
    DataAssetTest() {
        Registry& r = Registry::Global();
        r.Record<Tuning>("TestTuning")
            .Field("speed", &Tuning::speed)
            .Field("points", &Tuning::points);
        r.Component<Tuned>("TestTuned").Field("tuning", &Tuned::tuning);
        DataAssets::SetContentRoot(content.path());
    }
    // The root is set through a static call and would outlive the test. The destructor body runs
    // before members are destroyed, so the root stops pointing at `content` while that folder
    // object still exists.
    ~DataAssetTest() override { DataAssets::SetContentRoot(""); }

    // An ofstream does not create folders, so the parents are made first. The stream is a
    // temporary, closed at the end of its statement, so the text is on disk before a following
    // load reads it.
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = content / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }
    // Both arguments are spliced in as raw JSON, so a caller passes a path with its quotes, or a
    // bare null or 42.
    static std::string Scene(const std::string& fieldA, const std::string& fieldB) {
        return R"({"name": "T", "objects": [
          {"id": "A", "components": [{"type": "TestTuned", "tuning": )" +
               fieldA + R"(}]},
          {"id": "B", "components": [{"type": "TestTuned", "tuning": )" +
               fieldB + R"(}]}]})";
    }

    TempDir content;
};

TEST_F(DataAssetTest, EveryFieldNamingAFileSharesOneRecord) {
    Write("tuning/ape.json", R"({"type": "TestTuning", "speed": 4, "points": [[1, 0, 2]]})");
    LoadResult r = LoadSceneString(Scene("\"tuning/ape.json\"", "\"tuning/ape.json\""));
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    const Tuned* a = world.Find("A")->GetComponent<Tuned>();
    const Tuned* b = world.Find("B")->GetComponent<Tuned>();
    ASSERT_TRUE(a->tuning);
    // Compares addresses, not contents: two equal copies of the record would fail here.
    EXPECT_EQ(a->tuning.get(), b->tuning.get());
    EXPECT_EQ(a->tuning->speed, 4);
    EXPECT_EQ(a->tuning->points, std::vector<vec3>{vec3(1, 0, 2)});
    EXPECT_EQ(a->tuning.path(), "tuning/ape.json");

    // "type" is optional and null leaves the field empty.
    Write("tuning/plain.json", R"({"speed": 2})");
    LoadResult p = LoadSceneString(Scene("\"tuning/plain.json\"", "null"));
    ASSERT_TRUE(p.ok) << ::testing::PrintToString(p.errors);
}

// Each fault names the scene field and, for a faulty file, the file's own place.
TEST_F(DataAssetTest, FaultsNameTheFieldAndTheFilesOwnPlace) {
    Write("tuning/bad_value.json", R"({"speed": "fast"})");
    Write("tuning/wrong_type.json", R"({"type": "Grounder", "speed": 2})");
    Write("tuning/unknown.json", R"({"speeed": 2})");
    Write("tuning/list.json", R"([1, 2])");
    Write("tuning/broken.json", R"({"speed": )");
    const struct {
        std::string field;
        std::string message;
    } cases[] = {
        {"\"tuning/bad_value.json\"", "content/tuning/bad_value.json: /speed: expected a number"},
        {"\"tuning/wrong_type.json\"",
         "content/tuning/wrong_type.json: /type: expected \"TestTuning\""},
        {"\"tuning/unknown.json\"", "'TestTuning' has no field 'speeed'"},
        {"\"tuning/list.json\"", "content/tuning/list.json: /: expected an object of TestTuning"},
        {"\"tuning/broken.json\"", "content/tuning/broken.json: line 1"},
        {"\"tuning/missing.json\"", "content/tuning/missing.json"},
        {"\"../outside.json\"", "content/../outside.json"},
        {"42", "expected the content path of a data asset, got 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The faulty field goes to the second object and the first gets a valid null, so the
        // single error expected has to point at /objects/1 rather than at whichever field comes
        // first.
        LoadResult r = LoadSceneString(Scene("null", c.field));
        ASSERT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1u) << ::testing::PrintToString(r.errors);
        EXPECT_THAT(r.errors[0], HasSubstr("/objects/1/components/0/tuning: "));
        EXPECT_THAT(r.errors[0], HasSubstr(c.message));
    }
}

}  // namespace
