// Cash through the preference store, with and without a store.
#include "game/persistence/save_manager.h"

#include <gtest/gtest.h>

#include <climits>

#include "game/persistence/persistence_types.h"
#include "game/persistence/pref_keys.h"
#include "platform/reflect/registry.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace {
// Each test works on a real preference store in its own data folder, made current so that
// SaveManager, GetPref and SetPref go through it while the tests also read it directly as store.
// That gives two views of one balance: a change made through one must show in the other.
class SaveManagerTest : public TestWorld {
  protected:
    SaveManagerTest() {
        RegisterPersistenceTypes(Registry::Global());
        PreferenceStore::SetCurrent(&store);
    }
    // Runs before the members are destroyed, so the current pointer is cleared while store still
    // exists and never dangles into the next test.
    ~SaveManagerTest() override { PreferenceStore::SetCurrent(nullptr); }

    SaveManager& Spawn(const char* name = "Cash") {
        return *world.CreateObject(name).AddComponent<SaveManager>();
    }

    PreferenceStore store{dataDir / PreferenceStore::kFileName};
};

// Spending has no floor: 30 - 50 is stored as -20, and the label puts the sign after the dollar.
TEST_F(SaveManagerTest, SpendingPastZeroGoesNegative) {
    SaveManager& cash = Spawn();
    cash.AddCash(30);
    cash.AddCash(-50);
    EXPECT_EQ(store.GetInt("Cash"), -20);
    EXPECT_EQ(cash.CashLabel(), "$-20");
}

TEST_F(SaveManagerTest, EveryCashLabelShowsTheBalanceFromTheStart) {
    SetPref(PrefKeys::kCash, 40);
    // Left unplaced so that Cashtxt can be filled before the component starts; the first label
    // text then comes from the stored 40, with no AddCash call before it.
    SceneObject& o = world.CreateUnplaced("Cash", nullptr);
    auto* cash = o.AddComponent<SaveManager>();
    auto* top = world.CreateUnplaced("Top", nullptr, &o.transform()).AddComponent<Text>();
    auto* shop = world.CreateUnplaced("Shop", nullptr, &o.transform()).AddComponent<Text>();
    cash->Cashtxt = {Ref<Text>(top), Ref<Text>(shop)};
    world.Place({&o});  // created: the labels are written at once
    EXPECT_EQ(top->text, "$40");
    EXPECT_EQ(shop->text, "$40");
    cash->AddCash(-50);
    EXPECT_EQ(top->text, "$-10");
    world.DestroyNow(shop->gameObject());  // a label that went away is skipped
    cash->AddCash(5);
    EXPECT_EQ(top->text, "$-5");
}

// The setter form adds to the balance instead of replacing it, so 1500 then 250 gives 1750.
TEST_F(SaveManagerTest, CashSetterAddsAndTheBalanceSaturates) {
    SaveManager& cash = Spawn();
    EXPECT_EQ(cash.CashLabel(), "$0");
    cash.Cash(1500);
    cash.Cash(250);
    EXPECT_EQ(cash.Cash(), 1750);
    EXPECT_EQ(cash.CashLabel(), "$1750");  // no grouping

    // 1750 + INT_MAX does not fit an int; the sum must stop at the limit, not wrap to a negative
    // balance.
    cash.AddCash(INT_MAX);
    EXPECT_EQ(cash.Cash(), INT_MAX);
    // Five above the minimum, so taking 10 would pass it by five and must stop at INT_MIN.
    store.SetInt("Cash", INT_MIN + 5);
    cash.AddCash(-10);
    EXPECT_EQ(cash.Cash(), INT_MIN);
}

// The rule is balance >= price: 30 covers 30 and -1 but not 31, and a balance of -5 does not cover
// even a price of 0.
TEST_F(SaveManagerTest, HaveCashIncludesTheExactPrice) {
    SaveManager& cash = Spawn();
    SetPref(PrefKeys::kCash, 30);
    EXPECT_TRUE(cash.HaveCash(30));
    EXPECT_FALSE(cash.HaveCash(31));
    EXPECT_TRUE(cash.HaveCash(-1));
    SetPref(PrefKeys::kCash, -5);
    EXPECT_FALSE(cash.HaveCash(0));
}

TEST_F(SaveManagerTest, WithoutAStoreCashReadsZeroAndWritesNothing) {
    SaveManager& cash = Spawn();
    PreferenceStore::SetCurrent(nullptr);
    cash.AddCash(40);
    EXPECT_EQ(cash.Cash(), 0);
    EXPECT_EQ(cash.CashLabel(), "$0");
    EXPECT_FALSE(cash.HaveCash(1));
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 0);
    // The fixture still owns the store, so it can be asked directly whether the AddCash(40) above
    // left a key behind.
    EXPECT_FALSE(store.HasKey("Cash"));
}

TEST_F(SaveManagerTest, InstanceFallsBackToTheFirstActiveCashManager) {
    SaveManager& first = Spawn("First");
    EXPECT_EQ(SaveManager::GetInstance(), &first);
    SaveManager& second = Spawn("Second");
    EXPECT_EQ(SaveManager::GetInstance(), &first);  // a second one never takes over

    world.DestroyNow(first.gameObject());
    EXPECT_EQ(SaveManager::GetInstance(), &second);
    EXPECT_EQ(SaveManager::Instance.get(), &second);  // stored for next time
}

TEST_F(SaveManagerTest, SceneEventsReachCashByName) {
    SaveManager& cash = Spawn();
    // One call is given the component, the next finds it by type name; 25 - 5 = 20 below shows
    // that both reached the same balance.
    EXPECT_TRUE(CallOperation(cash, "AddCash", Value{25}));
    EXPECT_TRUE(CallInstance("SaveManager", "AddCash", Value{-5}));
    for (const char* op : {"UpdateCashText", "Init"}) EXPECT_TRUE(CallOperation(cash, op)) << op;
    EXPECT_TRUE(CallOperation(cash, "HaveCash", Value{20}));
    EXPECT_EQ(cash.Cash(), 20);
}
}  // namespace
