// The registry, by-name calls and the readers that are not templates.
#include "platform/reflect/registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

// Keeps the table of registered types and uses it to read scene data, find fields and call
// operations by name. Registration fills the table through Add; the Codec templates then come back
// here through the reflect_detail functions to read records, enums, colours and events. A
// SceneEvent is read in two stages: its JSON is checked at once, while its target, overload and
// object argument are settled in callbacks handed to LoadContext::ResolveLater. Those callbacks
// fill call slots that Invoke later runs, so types must be registered before scenes are read, and
// slots must stay put until resolution ends.
Registry& Registry::Global() {
    static Registry r;
    return r;
}

// The C++ type is the identity, not the name: adding a known type under another name returns the
// old entry with its old name. A new type under a name already in use takes over lookups by that
// name, while the earlier one can still be found by type.
TypeInfo& Registry::Add(std::string name, std::type_index type) {
    if (auto it = byType_.find(type); it != byType_.end()) {
        // Registering again rebuilds the entry, so repeated registration is harmless.
        TypeInfo& t = *it->second;
        // The entry is emptied in place, not replaced, so TypeInfo pointers held elsewhere, such
        // as a derived type's `base`, stay valid.
        t.fields.clear();
        t.operations.clear();
        return t;
    }
    auto t = std::make_unique<TypeInfo>();
    t->name = name;
    t->cppType = type;
    // The TypeInfo lives on the heap, so this reference and the raw pointers in both maps survive
    // the move into types_ and its later growth.
    TypeInfo& ref = *t;
    byName_[name] = t.get();
    byType_.emplace(type, t.get());
    types_.push_back(std::move(t));
    return ref;
}

// Names match exactly, including case; an unknown name gives null.
const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* Registry::FindEnum(std::type_index type) const {
    auto it = enumsByType_.find(type);
    return it == enumsByType_.end() ? nullptr : it->second;
}

// Searches from this type towards its bases, so a derived field hides a base field of the same
// name.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

// Appends to `out`, which must arrive empty: leftovers would stop the walk at the first type,
// before the bases are searched.
void TypeInfo::FindOperations(std::string_view op, std::vector<const OperationInfo*>& out) const {
    // The most derived type's operations hide a base's of the same name.
    for (const TypeInfo* t = this; t; t = t->base) {
        for (auto& o : t->operations)
            if (o.name == op) out.push_back(&o);
        // Stops at the first level with a match. If a derived type has Open(int) and its base
        // Open(string), only Open(int) is offered, and a string argument finds no overload.
        if (!out.empty()) return;
    }
}

// A type counts as being itself, and a null `other` gives false.
bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

// Leaves `out` alone when it returns false. Floats are refused even when whole, so 2 can match
// where 2.0 can't.
bool EnumInfo::Parse(const Json& j, int& out) const {
    if (j.is_string()) {
        // Names are compared exactly, and a number in quotes is treated as a name, so "2" does not
        // select the value 2.
        for (auto& [n, v] : values)
            if (n == j.get<std::string>()) {
                out = v;
                return true;
            }
        return false;
    }
    // is_number_integer() is true for unsigned values too, and those above INT64_MAX would turn
    // negative in int64_t: 18446744073709551615 would match an enumerator of -1.
    if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<uint64_t>() > INT64_MAX)) {
        const int64_t n = j.get<int64_t>();  // not narrowed: 4294967298 must not read as 2
        for (auto& [name, v] : values)
            if (v == n) {
                out = v;
                return true;
            }
    }
    return false;
}

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "a bool";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::String:
            return "a string";
        case ArgKind::Enum:
            return "an enum";
        case ArgKind::Object:
            return "an object";
    }
    return "?";
}

// A component argument stands for the scene object it sits on, so an operation that wants an
// object accepts either kind of reference.
SceneObject* ObjectArg::object() const {
    Object* o = target.get();
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
    return nullptr;
}

Component* ObjectArg::component() const {
    return dynamic_cast<Component*>(target.get());
}

// ---------------------------------------------------------------------------------------------
// Overloads and by-name calls

const OperationInfo* ChooseOverload(const std::vector<const OperationInfo*>& c, const Value& arg) {
    // Among overloads of the same kind the one registered first wins.
    auto find = [&](ArgKind k) -> const OperationInfo* {
        for (auto* o : c)
            if (o->arg == k) return o;
        return nullptr;
    };
    // No argument matches only an operation that takes none; there are no default values.
    if (std::holds_alternative<std::monostate>(arg)) return find(ArgKind::None);
    if (std::holds_alternative<bool>(arg)) return find(ArgKind::Bool);
    if (std::holds_alternative<int>(arg)) {
        // A whole number prefers an int, then a float, then an enum, so an argument of 3 still
        // reaches an operation with just a float overload. The value stays an int in `arg`, and
        // `invoke` receives it that way.
        if (auto* o = find(ArgKind::Int)) return o;
        if (auto* o = find(ArgKind::Float)) return o;
        return find(ArgKind::Enum);
    }
    // No such widening applies to floats: 3.0 will not select an int overload.
    if (std::holds_alternative<float>(arg)) return find(ArgKind::Float);
    if (std::holds_alternative<std::string>(arg)) return find(ArgKind::String);
    if (std::holds_alternative<ObjectArg>(arg)) {
        // Several overloads may take objects of different types, so each is asked whether it
        // accepts this one.
        for (auto* o : c)
            if (o->arg == ArgKind::Object && o->acceptsObject &&
                o->acceptsObject(std::get<ObjectArg>(arg)))
                return o;
    }
    return nullptr;
}

namespace {
// Gives null for an object that is neither a component nor a scene object, and CallOperation then
// returns false.
const TypeInfo* TypeOf(Object& target) {
    if (auto* c = dynamic_cast<Component*>(&target)) return c->type();
    if (dynamic_cast<SceneObject*>(&target)) return Registry::Global().Find<SceneObject>();
    return nullptr;
}
}  // namespace

bool CallOperation(Object& target, std::string_view op, const Value& arg) {
    const TypeInfo* t = TypeOf(target);
    if (!t) return false;
    // Kept between calls (animation events and scene events call by name every few frames); the
    // list is done with before the call, which may itself call by name.
    static thread_local std::vector<const OperationInfo*> ops;
    // The list keeps its capacity between calls, but FindOperations needs it empty.
    ops.clear();
    t->FindOperations(op, ops);
    const OperationInfo* o = ChooseOverload(ops, arg);
    if (!o) return false;
    // `o` points into the type's own operations, not into `ops`, so a nested call that refills the
    // list does not affect it.
    o->invoke(&target, arg);
    return true;
}

// The type name serves to find the instance. The operation is then looked up on the instance's own
// type, so a more derived instance can supply its own version.
bool CallInstance(std::string_view typeName, std::string_view op, const Value& arg) {
    const TypeInfo* t = Registry::Global().Find(typeName);
    if (!t || !t->instance) return false;
    Component* c = t->instance();
    if (!c) return false;
    return CallOperation(*c, op, arg);
}

void SceneEvent::Invoke() const {
    // Index-based: a call may add to or clear this very event.
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        Object* target = c.target.get();
        // Entries that failed to read or resolve stay in the list without an operation and are
        // passed over here, as are calls whose target is gone.
        if (!target || !c.operation) continue;
        c.operation->invoke(target, c.arg);
    }
}

// ReadSceneEvent looks up SceneObject and Transform in the registry to decide where a call goes,
// so these entries must exist before scenes load.
void RegisterEngineTypes(Registry& r) {
    r.Engine<SceneObject>("SceneObject").Operation("SetActive", &SceneObject::SetActive);
    r.Engine<Transform>("Transform");
    r.Component<Component>("Component")
        .Property("enabled", &Component::SetEnabled)
        .Operation("SetEnabled", &Component::SetEnabled);
}

// ---------------------------------------------------------------------------------------------
// LoadContext

void LoadContext::Error(std::string_view message) {
    ErrorAt(pointer_, message);
}

void LoadContext::ErrorAt(const std::string& pointer, std::string_view message) {
    // With file "a.json", pointer "/objects/3" and message "bad" the entry reads "a.json:
    // /objects/3: bad". An empty pointer, the root, is shown as "/".
    errors.push_back(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + std::string(message));
}

namespace {
// JSON Pointer separates keys with "/", so a key holding one must be escaped: "a/b~c" becomes
// "a~1b~0c". Working one character at a time keeps the new "~" from being escaped again.
std::string EscapePointer(std::string_view key) {
    std::string out;
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}
}  // namespace

// Stores the old length instead of a copy of the pointer, which keeps nesting cheap.
LoadContext::Scope::Scope(LoadContext& ctx, std::string_view key)
    : ctx_(ctx), length_(ctx.pointer_.size()) {
    ctx_.pointer_ += "/" + EscapePointer(key);
}
LoadContext::Scope::Scope(LoadContext& ctx, size_t index)
    : ctx_(ctx), length_(ctx.pointer_.size()) {
    ctx_.pointer_ += "/" + std::to_string(index);
}
LoadContext::Scope::~Scope() {
    // Cutting back to the stored length is right only if scopes end in reverse order of creation,
    // as local variables do.
    ctx_.pointer_.resize(length_);
}

// ---------------------------------------------------------------------------------------------
// Readers

namespace reflect_detail {

const TypeInfo* FindRecord(const std::type_info& t) {
    return Registry::Global().Find(std::type_index(t));
}
const EnumInfo* FindEnum(const std::type_info& t) {
    return Registry::Global().FindEnum(std::type_index(t));
}
bool ParseEnum(const EnumInfo& info, const Json& j, int& out) {
    return info.Parse(j, out);
}

// Used in error messages: the registered name if there is one, else the readable C++ name, else
// the raw one from typeid.
std::string TypeLabel(const std::type_info& t) {
    if (const TypeInfo* info = Registry::Global().Find(std::type_index(t))) return info->name;
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : t.name();
    // __cxa_demangle allocates its result with malloc, so it is released with free, after the copy
    // into `out`. On failure `d` is null, which free ignores.
    std::free(d);
    return out;
}

// Fields missing from the JSON keep their current values, so defaults set in C++ survive.
void ReadRecord(const TypeInfo& info, void* self, const Json& j, LoadContext& ctx) {
    if (!j.is_object())
        return ctx.Error("expected an object of " + info.name + ", got " + j.dump());
    // nlohmann::json keeps object keys sorted, so fields are read in key order and not in the
    // order they were written. A field must not rely on another having been read first.
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        const FieldInfo* f = info.FindField(it.key());
        if (!f) {
            // An unknown field is an error, but the rest are still read, so one load shows all the
            // misspelt names of a record.
            ctx.Error("'" + info.name + "' has no field '" + it.key() + "'");
            continue;
        }
        f->read(self, it.value(), ctx);
    }
}

void RemapRecord(const TypeInfo& info, void* self, const RefRemap& remap) {
    // Walks every level, including base fields that a derived field of the same name hides from
    // FindField.
    for (const TypeInfo* t = &info; t; t = t->base)
        for (auto& f : t->fields)
            if (f.remap) f.remap(self, remap);
}

Object* RemapFind(const RefRemap& remap, const Object* o) {
    return o ? remap.Find(o) : nullptr;
}

// Compares as double, before narrowing: 1e39 is refused, while a value with too many digits is
// accepted and rounded.
bool FitsFloat(const Json& j) {
    return j.is_number() &&
           std::abs(j.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool ReadFloats(const Json& j, LoadContext& ctx, float* out, size_t n, const char* what) {
    bool ok = j.is_array() && j.size() == n;
    // Once `ok` is false the loop stops, so j[i] is not reached for a value that is not an array
    // of `n` entries.
    for (size_t i = 0; ok && i < n; ++i) ok = FitsFloat(j[i]);
    if (!ok) {
        ctx.Error(std::string("expected ") + what + ", got " + j.dump());
        return false;
    }
    // Written in a second pass, so [1, 2, "x"] leaves `out` untouched instead of changing its
    // first two numbers.
    for (size_t i = 0; i < n; ++i) out[i] = j[i].get<float>();
    return true;
}

bool ReadColor(const Json& j, LoadContext& ctx, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // The last 1 is the alpha used when three numbers are given: [1, 0, 0] becomes 1, 0, 0, 1.
        // Array values are not clamped, so components above 1 pass through.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FitsFloat(j[i])) {
                ctx.Error("expected a colour [r, g, b(, a)] or \"#rrggbb(aa)\", got " + j.dump());
                return false;
            }
            v[i] = j[i].get<float>();
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Alpha starts at 255 because the seven-character form does not set it.
        unsigned r = 0, g = 0, b = 0, a = 255;
        // Hex digits only: sscanf alone would take "#-1-2-3" or "# 1 2 3" as well.
        const bool digits =
            (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(), [](unsigned char ch) { return std::isxdigit(ch); });
        const bool ok =
            digits &&
            ((s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
             (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4));
        if (ok) {
            // Each byte is scaled to 0..1: "#ff8000" gives 255, 128, 0 and alpha 255, so about 1,
            // 0.502, 0 and 1.
            out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
            return true;
        }
    }
    ctx.Error("expected a colour [r, g, b(, a)] or \"#rrggbb(aa)\", got " + j.dump());
    return false;
}

Transform* TransformOf(SceneObject* o) {
    return o ? &o->transform() : nullptr;
}
SceneObject* AsSceneObject(Object* o) {
    return dynamic_cast<SceneObject*>(o);
}
Object* AsObject(SceneObject* o) {
    return o;
}
Object* OwnerOfTransform(Transform* t) {
    return t ? &t->gameObject() : nullptr;
}

namespace {
// The value of a call's "arg" before its overload is known.
bool ArgFromJson(const Json& j, Value& out) {
    // The JSON type alone decides the kind: 3 becomes an int and 3.0 a float, which matters later
    // in ChooseOverload. Null, lists and objects are refused.
    if (j.is_boolean())
        out = j.get<bool>();
    else if (j.is_number_integer()) {
        // Too big for an int or a float: refused rather than wrapped.
        int n = 0;
        // Borrows the int reader's range check. Its error lands in this throwaway context, and the
        // caller reports its own message at "arg".
        PlainLoadContext quiet;
        Codec<int>::Read(n, j, quiet);
        if (quiet.failed()) return false;
        out = n;
    } else if (j.is_number_float() && FitsFloat(j))
        out = j.get<float>();
    else if (j.is_string())
        out = j.get<std::string>();
    else
        return false;
    return true;
}

std::string Describe(const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) return "no argument";
    if (std::holds_alternative<bool>(v)) return "a bool";
    if (std::holds_alternative<int>(v)) return "an int";
    if (std::holds_alternative<float>(v)) return "a float";
    if (std::holds_alternative<std::string>(v)) return "a string";
    return "an object";
}
}  // namespace

void ReadSceneEvent(SceneEvent& e, const Json& j, LoadContext& ctx) {
    // The old calls go first, so null, which means no calls, and a value of the wrong type both
    // leave the event empty.
    e.calls.clear();
    if (j.is_null()) return;
    if (!j.is_array()) return ctx.Error("expected a list of calls, got " + j.dump());
    // Sized once up front, because the callbacks below hold pointers to the slots. A bad entry
    // leaves its slot blank, so slot numbers still match the JSON.
    e.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope si(ctx, i);
        const Json& c = j[i];
        if (!c.is_object()) {
            ctx.Error("expected a call {\"target\", \"call\", \"arg\"}, got " + c.dump());
            continue;
        }
        // Collected instead of stopping at the first problem, so all the mistakes in one call are
        // reported together.
        bool bad = false;
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
                LoadContext::Scope sk(ctx, it.key());
                ctx.Error("a call has no key '" + it.key() + "'");
                bad = true;
            }
        if (!c.contains("target") || !c["target"].is_string()) {
            ctx.Error("a call needs a \"target\" reference");
            bad = true;
        }
        if (!c.contains("call") || !c["call"].is_string()) {
            ctx.Error("a call needs a \"call\" operation name");
            bad = true;
        }
        // Stays empty when "arg" is absent, which selects an operation without an argument. An
        // explicit null is an error instead.
        Value arg;
        std::string argRef;
        if (c.contains("arg")) {
            LoadContext::Scope sa(ctx, "arg");
            if (!ArgFromJson(c["arg"], arg)) {
                ctx.Error("an argument is a bool, number, string or \"#reference\", got " +
                          c["arg"].dump());
                bad = true;
            } else if (auto* s = std::get_if<std::string>(&arg);
                       s && !s->empty() && (*s)[0] == '#') {
                // May be a reference or just text that starts with "#". That can't be decided
                // until the target's overloads are known, so the text also stays in `arg`.
                argRef = *s;
            }
        }
        if (bad) continue;
        std::string call = c["call"].get<std::string>();
        std::string typeName;
        // "Door.Open" splits at the first dot into type "Door" and operation "Open". Without a dot
        // the type name stays empty and the target decides.
        if (auto dot = call.find('.'); dot != std::string::npos) {
            typeName = call.substr(0, dot);
            call = call.substr(dot + 1);
        }
        SceneEvent::Call* slot = &e.calls[i];
        slot->text = c["target"].get<std::string>() + " " + c["call"].get<std::string>();
        // Both pointers are copied now, while the context still stands at this call; by the time
        // the callback runs it has moved on.
        std::string callPointer = ctx.pointer() + "/call";
        std::string argPointer = ctx.pointer() + "/arg";
        // A by-value capture of `ctx` would try to copy the context, which is abstract, so its
        // address is captured. The context must outlive the callbacks.
        LoadContext* pctx = &ctx;
        const Json argJson = c.contains("arg") ? c["arg"] : Json();
        // Keeps the pointer at "target" while the reference is handed over, so that a reason
        // returned by the callback belongs to that place.
        LoadContext::Scope st(ctx, "target");
        // Here "" does not mean success: errors that belong to "call" or "arg" are reported
        // directly with ErrorAt, and "" then prevents a second report at "target".
        ctx.ResolveLater(c["target"].get<std::string>(), [=](const RefTarget& t) -> std::string {
            // Which type the call goes to: named in the call, the named component, or the object.
            Object* callee = nullptr;
            const TypeInfo* type = nullptr;
            Registry& r = Registry::Global();
            if (!typeName.empty()) {
                type = r.Find(typeName);
                if (!type) {
                    pctx->ErrorAt(callPointer, "no type '" + typeName + "'");
                    return "";
                }
                // A Transform is reached through its scene object, so both type names send the
                // call to the object.
                if (type == r.Find<SceneObject>() || type == r.Find<Transform>()) {
                    callee = t.object;
                } else if (t.component && t.component->type() && t.component->type()->IsA(type)) {
                    callee = t.component;
                } else if (Component* found = t.object->GetComponent(typeName)) {
                    callee = found;
                } else {
                    pctx->ErrorAt(callPointer, "the target has no '" + typeName + "'");
                    return "";
                }
            } else if (t.component) {
                callee = t.component;
                type = t.component->type();
            } else {
                callee = t.object;
                type = r.Find<SceneObject>();
            }
            if (!type) return "the target's type is not registered";
            std::vector<const OperationInfo*> ops;
            type->FindOperations(call, ops);
            if (ops.empty()) {
                pctx->ErrorAt(callPointer, "'" + type->name + "' has no operation '" + call + "'");
                return "";
            }
            // Copied because the callback's captures are const, and an enum argument replaces it
            // with a number.
            Value value = arg;
            // Enum arguments are written by name or number.
            const OperationInfo* chosen = nullptr;
            for (auto* o : ops)
                if (o->arg == ArgKind::Enum && o->enumInfo && !argJson.is_null() &&
                    argRef.empty()) {
                    int n = 0;
                    if (o->enumInfo->Parse(argJson, n)) {
                        // A matching enum overload wins over ChooseOverload's order. If "Fast"
                        // names an enum value and a string overload exists too, the enum one is
                        // called with the number.
                        chosen = o;
                        value = n;
                    }
                }
            // "#..." names an object, unless the call only takes text ("#1 in town").
            const bool takesText = std::any_of(ops.begin(), ops.end(),
                                               [](auto* o) { return o->arg == ArgKind::String; });
            const bool takesObject = std::any_of(ops.begin(), ops.end(),
                                                 [](auto* o) { return o->arg == ArgKind::Object; });
            // With an object overload the text is a reference, even if a string overload exists as
            // well. With just a string overload it stays text. With neither it goes in here too
            // and is reported as taking no object.
            if (!argRef.empty() && (takesObject || !takesText)) {
                // The target is stored now but the operation only once the argument resolves, so
                // Invoke skips the call if that fails.
                slot->target = Ref<Object>(callee);
                std::vector<const OperationInfo*> objOps;
                for (auto* o : ops)
                    if (o->arg == ArgKind::Object) objOps.push_back(o);
                if (objOps.empty()) {
                    pctx->ErrorAt(callPointer,
                                  "'" + type->name + "." + call + "' takes no object argument");
                    return "";
                }
                // The argument's own reference is reported at "arg", where it was written.
                LoadContext::At at(*pctx, argPointer);
                // Asks for another resolution from inside a resolution callback, so a LoadContext
                // must accept new requests while it works through the pending ones.
                pctx->ResolveLater(argRef, [=](const RefTarget& a) -> std::string {
                    ObjectArg oa;
                    oa.target = a.component ? Ref<Object>(static_cast<Object*>(a.component))
                                            : Ref<Object>(a.object);
                    // The first overload that accepts the object wins, the same rule as in
                    // ChooseOverload.
                    for (auto* o : objOps)
                        if (o->acceptsObject && o->acceptsObject(oa)) {
                            slot->operation = o;
                            slot->arg = oa;
                            return "";
                        }
                    pctx->ErrorAt(argPointer,
                                  "'" + argRef + "' is not " + objOps[0]->objectTypeName);
                    return "";
                });
                return "";
            }
            // Runs only when no enum overload matched, so an enum choice is not overruled.
            if (!chosen) chosen = ChooseOverload(ops, value);
            if (!chosen) {
                pctx->ErrorAt(callPointer,
                              "'" + type->name + "." + call + "' does not take " + Describe(value));
                return "";
            }
            // The slot is filled after the last check, so a failed call keeps a null operation.
            slot->target = Ref<Object>(callee);
            slot->operation = chosen;
            slot->arg = value;
            return "";
        });
    }
}

// Points a copied event at the copied objects. The operation is left alone, since it belongs to
// the type and not to one object; a target or argument without a counterpart keeps pointing at the
// original.
void RemapSceneEvent(SceneEvent& e, const RefRemap& remap) {
    for (auto& c : e.calls) {
        if (Object* n = remap.Find(c.target.get())) c.target = Ref<Object>(n);
        if (auto* oa = std::get_if<ObjectArg>(&c.arg))
            if (Object* n = remap.Find(oa->target.get())) oa->target = Ref<Object>(n);
    }
}

}  // namespace reflect_detail
