// Loading and saving never destroy saved data: a repair keeps the damaged pair aside before it writes,
// a kill at any step of it leaves at least what it keeps, and pending files left by a failed save
// or put there by something else do not break later saves.
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Storage/StoreFileFormat.h"
#include "tests/engine/storage/StoreTestSupport.h"

using StoreTest::ReadBytes;
using StoreTest::WriteBytes;

using namespace Quenby::Storage;
namespace Format = Quenby::Storage::StoreFileFormat;
namespace fs = std::filesystem;

namespace {

class StoreRepairTest : public StoreTest::StoreFolder {
protected:
    void WritePair(const std::vector<std::string>& keys, const std::vector<StoreValue>& values) {
        std::vector<const StoreValue*> ptrs;
        for (const auto& v : values) ptrs.push_back(&v);
        WriteBytes(KeyFile(), Format::WriteStringList(keys));
        WriteBytes(ValueFile(), Format::WriteObjectList(ptrs));
    }

    // a=1, b=2, c=3 with the value list cut inside c: the repair keeps a and b.
    void WriteDamagedPair() {
        WritePair({"a", "b", "c"}, {StoreValue(int32_t(1)), StoreValue(int32_t(2)), StoreValue(int32_t(3))});
        auto v = ReadBytes(ValueFile());
        v.resize(v.size() - 8);
        WriteBytes(ValueFile(), v);
    }

    // Runs f in a child process that ends (status 0) when the store reaches step.
    void KilledAt(SaveStep step, const std::function<void()>& f) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KeyValueStore::SetSaveStepHook([step](SaveStep s) {
                if (s == step) ::_exit(0);
            });
            f();
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the step was never reached";
    }
};

TEST_F(StoreRepairTest, ALoadKilledAtAnyStepOfItsRepairLeavesAtLeastWhatTheRepairKeeps) {
    std::vector<SaveStep> steps{SaveStep::DamagedKeysCopied, SaveStep::DamagedValuesCopied};
    for (int s = int(SaveStep::ValuesOpened); s <= int(SaveStep::KeysRenamed); ++s) steps.push_back(SaveStep(s));
    for (SaveStep step : steps) {
        SCOPED_TRACE("killed at step " + std::to_string(int(step)));
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteDamagedPair();
        const auto keys = ReadBytes(KeyFile());
        const auto values = ReadBytes(ValueFile());

        KilledAt(step, [] { KeyValueStore::Initialize(); });

        KeyValueStore::Initialize();
        ASSERT_EQ(KeyValueStore::Count(), 2u);
        EXPECT_EQ(KeyValueStore::GetAs<int32_t>("a"), 1);
        EXPECT_EQ(KeyValueStore::GetAs<int32_t>("b"), 2);
        // The damaged pair is kept aside as it was, once or more.
        EXPECT_EQ(ReadBytes(folder / "keys.data.bad"), keys);
        if (step != SaveStep::DamagedKeysCopied) EXPECT_EQ(ReadBytes(folder / "values.data.bad"), values);
        else EXPECT_TRUE(fs::exists(folder / "values.data.bad"));  // the next start made it
    }
}

TEST_F(StoreRepairTest, BothFilesAreCopiedAsideBeforeTheRepairWritesAndTheIntactOneIsUntouched) {
    WriteDamagedPair();
    const auto keys = ReadBytes(KeyFile());
    const auto values = ReadBytes(ValueFile());
    bool checked = false;
    KeyValueStore::SetSaveStepHook([&](SaveStep s) {
        if (s != SaveStep::DamagedValuesCopied) return;
        checked = true;
        EXPECT_EQ(ReadBytes(KeyFile()), keys);
        EXPECT_EQ(ReadBytes(ValueFile()), values);
        EXPECT_EQ(ReadBytes(folder / "keys.data.bad"), keys);
        EXPECT_EQ(ReadBytes(folder / "values.data.bad"), values);
    });
    KeyValueStore::Initialize();
    EXPECT_TRUE(checked);
    EXPECT_EQ(KeyValueStore::Count(), 2u);
    EXPECT_FALSE(KeyValueStore::IsDirty());
}

// A save whose key list could not be put in place after its values were: the next save must
// finish that committed pair, not drop its marker and leave old keys beside newer values.
TEST_F(StoreRepairTest, ASaveAfterOneThatFailedPartWayNeverPairsOldKeysWithNewValues) {
    for (int s = int(SaveStep::ValuesOpened); s <= int(SaveStep::KeysRenamed); ++s) {
        SCOPED_TRACE("second save killed at step " + std::to_string(s));
        fs::remove_all(folder);
        fs::create_directories(folder);
        KeyValueStore::Initialize();
        KeyValueStore::Set("a", int32_t(1));
        KeyValueStore::Set("b", int32_t(2));
        KeyValueStore::Save();

        // The first save: the keys change order, the values move to match; it fails after one rename.
        KeyValueStore::Remove("a");
        KeyValueStore::Set("a", int32_t(10));
        KeyValueStore::SetSaveStepHook([](SaveStep step) {
            if (step == SaveStep::ValuesRenamed) throw Corbel::Framework::IOException("cannot replace keys.data");
        });
        EXPECT_THROW(KeyValueStore::Save(), Corbel::Framework::IOException);
        KeyValueStore::SetSaveStepHook(nullptr);
        EXPECT_TRUE(KeyValueStore::IsDirty());

        // The next save, killed.
        KeyValueStore::Set("c", int32_t(3));
        KilledAt(SaveStep(s), [] { KeyValueStore::Save(); });

        KeyValueStore::Initialize();
        EXPECT_EQ(DamagedCount(), 0);
        EXPECT_EQ(KeyValueStore::GetAs<int32_t>("a"), 10);
        EXPECT_EQ(KeyValueStore::GetAs<int32_t>("b"), 2);
        if (KeyValueStore::ContainsKey("c")) {
            EXPECT_EQ(KeyValueStore::GetAs<int32_t>("c"), 3);
        }
    }
}

TEST_F(StoreRepairTest, AFolderWherePendingFilesBelongIsMovedAsideAndSavesGoOn) {
    for (const char* name : {"keys.data.new", "values.data.new"}) {
        fs::create_directories(folder / name);
        WriteBytes(folder / name / "inside", {7});
    }
    KeyValueStore::Set("coins", int32_t(5));
    ASSERT_NO_THROW(KeyValueStore::Save());
    EXPECT_FALSE(KeyValueStore::IsDirty());
    for (const char* name : {"keys.data.new.bad", "values.data.new.bad"})
        EXPECT_EQ(ReadBytes(folder / name / "inside"), (std::vector<uint8_t>{7})) << name;
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>("coins"), 5);

    // Also when a load finds them.
    fs::create_directories(folder / "keys.data.new");
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>("coins"), 5);
    EXPECT_TRUE(fs::is_directory(folder / "keys.data.new.bad.2"));
}

TEST_F(StoreRepairTest, DamagedCopiesKeepCountingPast999AndNeverReplaceAnEarlierOne) {
    auto old = [](int n) { return std::vector<uint8_t>{uint8_t(n), uint8_t(n >> 8)}; };
    WriteBytes(folder / "keys.data.bad", old(1));
    for (int n = 2; n <= 1000; ++n) WriteBytes(folder / ("keys.data.bad." + std::to_string(n)), old(n));
    WriteBytes(KeyFile(), {9, 9, 9});
    KeyValueStore::Initialize();
    EXPECT_EQ(ReadBytes(folder / "keys.data.bad.1001"), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_EQ(ReadBytes(folder / "keys.data.bad"), old(1));
    for (int n : {2, 999, 1000}) EXPECT_EQ(ReadBytes(folder / ("keys.data.bad." + std::to_string(n))), old(n)) << n;
}

TEST_F(StoreRepairTest, ValuesWithoutAKeyListAreMovedAsideNotOverwritten) {
    WritePair({"a"}, {StoreValue(int32_t(1))});
    const auto values = ReadBytes(ValueFile());
    fs::remove(KeyFile());
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::Count(), 0u);
    KeyValueStore::Set("b", int32_t(2));
    KeyValueStore::Save();
    EXPECT_EQ(ReadBytes(folder / "values.data.bad"), values);
}

}  // namespace
