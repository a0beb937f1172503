// What field readers need while a file is read: the JSON pointer of the value being read, a place
// for located errors, and late resolution of references once every object of the file exists.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class SceneObject;
class Component;

struct RefTarget {
    SceneObject* object = nullptr;   // always set for a resolved reference
    Component* component = nullptr;  // set when the text named a component ("#id:Type")
};

class LoadContext {
  public:
    virtual ~LoadContext() = default;

    // "file: /json/pointer: message", at the current pointer (plus an optional child key).
    void Error(std::string_view message);
    void ErrorAt(const std::string& pointer, std::string_view message);
    const std::string& pointer() const { return pointer_; }
    bool failed() const { return !errors.empty(); }

    // Enters a child of the current value for the pointer of later messages.
    class Scope {
      public:
        Scope(LoadContext& ctx, std::string_view key);
        Scope(LoadContext& ctx, size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        LoadContext& ctx_;
        size_t length_;
    };

    // Moves the current pointer to `pointer` (a whole pointer, "/objects/3/Target") while it
    // lives: late resolution reports at the place a reference was written, not where it ends up.
    class At {
      public:
        At(LoadContext& ctx, std::string pointer) : ctx_(ctx), saved_(std::move(ctx.pointer_)) {
            ctx_.pointer_ = std::move(pointer);
        }
        ~At() { ctx_.pointer_ = std::move(saved_); }
        At(const At&) = delete;
        At& operator=(const At&) = delete;

      private:
        LoadContext& ctx_;
        std::string saved_;
    };

    // A reference written as text ("#id", "#id/Child", "#id:Type"), resolved when the whole file
    // has been read. `bind` gets the target and returns "" when it fits, else the reason it does
    // not.
    virtual void ResolveLater(std::string text,
                              std::function<std::string(const RefTarget&)> bind) = 0;

    // The number of a named object layer (the build list's names); -1 when unknown here.
    virtual int LayerOf(std::string_view /*name*/) const { return -1; }

    std::string file;
    std::vector<std::string> errors;

  private:
    std::string pointer_;
};

// Resolves nothing: for reading values that hold no references (settings, tests).
class PlainLoadContext : public LoadContext {
  public:
    void ResolveLater(std::string text, std::function<std::string(const RefTarget&)>) override {
        Error("references ('" + text + "') are not allowed here");
    }
};
