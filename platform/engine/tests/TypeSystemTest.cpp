/*
 * Tests the runtime type registry with four classes in gTestModule: abstract TsAnimal, TsDog and
 * TsCat below it, and TsPuppy below TsDog. The VTYPE_IMPLEMENT macros bind each class to its base
 * and module. The tests then create objects through their VType, ask IsOfType by pointer and by
 * name, and look types up in the type manager. They also register and unregister the module and
 * route archive names through a serialization binder.
 */
#include <gtest/gtest.h>

#include "engine/Vision.h"
#include "engine/core/IVSerializationBinder.h"
#include "engine/core/VModule.h"
#include "engine/core/VTypeManager.h"
#include "engine/core/VTypedObject.h"

namespace {
VModule gTestModule(0x10100, "TypeSystemTestModule", "tests", "types for the tests", nullptr);

class TsAnimal : public VTypedObject {
  VTYPE_DECLARE(TsAnimal)
};
class TsDog : public TsAnimal {
  VTYPE_DECLARE(TsDog)
};
class TsPuppy : public TsDog {
  VTYPE_DECLARE(TsPuppy)
};
class TsCat : public TsAnimal {
  VTYPE_DECLARE(TsCat)
};
} // namespace

VTYPE_IMPLEMENT_ABSTRACT(TsAnimal, VTypedObject, &gTestModule)
VTYPE_IMPLEMENT(TsDog, TsAnimal, &gTestModule)
VTYPE_IMPLEMENT(TsPuppy, TsDog, &gTestModule)
VTYPE_IMPLEMENT(TsCat, TsAnimal, &gTestModule)

TEST(TypeSystem, IsOfTypeMatchesTheClassAndItsBases) {
  // Each row asks whether an object of objectType counts as askedType; a null askedType is
  // expected to be false.
  struct Case {
    VType* objectType;
    VType* askedType;
    bool expected;
  };
  const Case cases[] = {
      {TsPuppy::GetClassTypeId(), TsPuppy::GetClassTypeId(), true},
      {TsPuppy::GetClassTypeId(), TsDog::GetClassTypeId(), true},
      {TsPuppy::GetClassTypeId(), TsAnimal::GetClassTypeId(), true},
      {TsPuppy::GetClassTypeId(), VTypedObject::GetClassTypeId(), true},
      {TsDog::GetClassTypeId(), TsPuppy::GetClassTypeId(), false},
      {TsCat::GetClassTypeId(), TsDog::GetClassTypeId(), false},
      {TsCat::GetClassTypeId(), nullptr, false},
  };
  for (const Case& c : cases) {
    VTypedObject* obj = c.objectType->CreateObject();
    ASSERT_NE(obj, nullptr) << c.objectType->getName();
    EXPECT_EQ(obj->IsOfType(c.askedType), c.expected)
        << c.objectType->getName() << " of " << (c.askedType ? c.askedType->getName() : "null");
    // The name overload is tried only when there is a type to take a name from.
    if (c.askedType) {
      EXPECT_EQ(obj->IsOfType(c.askedType->getName()), c.expected);
    }
    // Objects from CreateObject are owned by the test and deleted here.
    delete obj;
  }
}

TEST(TypeSystem, LookupByNameIsCaseSensitiveOrNot) {
  VTypeManager* tm = Vision::GetTypeManager();
  EXPECT_EQ(tm->findType("TsDog"), TsDog::GetClassTypeId());
  EXPECT_EQ(tm->findType("tsdog"), nullptr);
  EXPECT_EQ(tm->findTypeNoCase("tsdog"), TsDog::GetClassTypeId());
  EXPECT_EQ(tm->findType("NoSuchClass"), nullptr);
  // A null name finds nothing.
  EXPECT_EQ(tm->findType(nullptr), nullptr);
}

TEST(TypeSystem, AbstractTypesCreateNothingAndConcreteOnesTheirClass) {
  EXPECT_TRUE(TsAnimal::GetClassTypeId()->isAbstract());
  EXPECT_EQ(TsAnimal::GetClassTypeId()->CreateObject(), nullptr);
  VTypedObject* obj = TsPuppy::GetClassTypeId()->CreateObject();
  EXPECT_EQ(obj->GetTypeId(), TsPuppy::GetClassTypeId());
  EXPECT_STREQ(obj->GetTypeName(), "TsPuppy");
  delete obj;
}

TEST(TypeSystem, ModuleListsItsTypesAndRegistersOnce) {
  auto types = gTestModule.getTypes();
  // Four: TsAnimal, TsDog, TsPuppy and TsCat.
  EXPECT_EQ(types.size(), 4u);
  VTypeManager* tm = Vision::GetTypeManager();
  Vision::RegisterModule(&gTestModule);
  Vision::RegisterModule(&gTestModule);
  // Registering a second time adds no duplicate entry.
  EXPECT_EQ(std::count(tm->getModules().begin(), tm->getModules().end(), &gTestModule), 1);
  // Leaves the module unregistered for any test that runs after this one.
  Vision::UnregisterModule(&gTestModule);
  EXPECT_FALSE(tm->isModuleRegistered(&gTestModule));
}

TEST(TypeSystem, TypeRecordsLeaveTheRegistryWhenDestroyed) {
  {
    // A VType built at run time enters the registry under its name and leaves it when its scope
    // ends.
    VType temp("TsTemporaryType", TsAnimal::GetClassTypeId(), &gTestModule, nullptr, 1);
    EXPECT_EQ(Vision::GetTypeManager()->findType("TsTemporaryType"), &temp);
  }
  EXPECT_EQ(Vision::GetTypeManager()->findType("TsTemporaryType"), nullptr);
}

namespace {
struct RenameBinder : IVSerializationBinder {
  VType* bindToType(const char* name) override {
    // Only the old name is mapped; returning null lets resolveArchiveType fall back to the normal
    // name lookup, as the TsCat line shows.
    return std::string(name) == "OldDogName" ? TsDog::GetClassTypeId() : nullptr;
  }
};
} // namespace

TEST(TypeSystem, SerializationBinderIsAskedFirstAndFallsThrough) {
  RenameBinder binder;
  VTypeManager* tm = Vision::GetTypeManager();
  tm->setSerializationBinder(&binder);
  EXPECT_EQ(tm->resolveArchiveType("OldDogName"), TsDog::GetClassTypeId());
  EXPECT_EQ(tm->resolveArchiveType("TsCat"), TsCat::GetClassTypeId());
  EXPECT_EQ(tm->resolveArchiveType("Unknown"), nullptr);
  // Reset before binder, a local, goes out of scope; afterwards the old name no longer resolves.
  tm->setSerializationBinder(nullptr);
  EXPECT_EQ(tm->resolveArchiveType("OldDogName"), nullptr);
}
