// The cash balance: kept under the "Cash" preference, shown on the scene's cash labels.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Text;

class SaveManager : public Component {
  public:
    // The class-wide instance; read it through GetInstance(), which falls back to the first
    // active SaveManager of the loaded scenes.
    static Ref<SaveManager> Instance;
    static SaveManager* GetInstance();
    static Component* InstanceComponent() { return GetInstance(); }

    void Awake() override;

    // The stored balance.
    int Cash() const;
    // Adds `value` to the balance (an amount, not a new balance), then refreshes the labels.
    void Cash(int value);
    // A negative amount spends; the balance is never clamped at zero, callers test HaveCash.
    void AddCash(int cash);
    bool HaveCash(int cost) const;
    void UpdateCashText();
    void Init();

    // What the labels show: "$" and the balance in plain digits, "$-20" when negative.
    std::string CashLabel() const;

    std::vector<Ref<Text>> Cashtxt;  // the labels of this scene that show the balance; may be empty
};
