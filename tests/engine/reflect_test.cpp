// Declarations on reflected fields: which references a scene must set.
#include <gtest/gtest.h>


#include "tests/engine/probe.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Uses its references unchecked, except the one it may find without.
class Strict : public Behaviour {
    IR_COMPONENT(Strict)
public:
    Handle<Object> needed, spare;
    std::vector<Handle<Object>> list;
    static void reflect(Reflector<Strict>& r) {
        r.referencesRequired()
            .field("needed", &Strict::needed)
            .field("spare", &Strict::spare, FieldFlag::MayBeEmpty)
            .field("list", &Strict::list);
    }
};

// Inherits the fields (and their flags) but checks its references itself.
class Lenient : public Strict {
    IR_COMPONENT(Lenient)
public:
    static void reflect(Reflector<Lenient>& r) { r.base<Strict>(); }
};

std::vector<std::string> fieldsOf(const std::vector<RefSlot>& slots) {
    std::vector<std::string> out;
    for (const RefSlot& s : slots) out.push_back(s.field);
    return out;
}

TEST_F(WorldTest, RequiredReferencesFollowTheClassAndFieldDeclarations) {
    auto& o = world.createObject("o");
    auto& strict = o.addComponent<Strict>();
    strict.list.resize(2);
    auto& lenient = o.addComponent<Lenient>();
    lenient.list.resize(1);
    using Fields = std::vector<std::string>;
    EXPECT_EQ(fieldsOf(strict.classInfo().requiredReferences(strict)), (Fields{"needed", "list[0]", "list[1]"}));
    EXPECT_EQ(fieldsOf(strict.classInfo().references(strict)), (Fields{"needed", "spare", "list[0]", "list[1]"}));
    EXPECT_TRUE(lenient.classInfo().requiredReferences(lenient).empty());
    EXPECT_EQ(lenient.classInfo().findField("spare")->flag, FieldFlag::MayBeEmpty);
    Probe& probe = o.addComponent<Probe>();  // declares nothing: every reference may stay empty
    EXPECT_TRUE(probe.classInfo().requiredReferences(probe).empty());
}

}  // namespace
}  // namespace ir::test
