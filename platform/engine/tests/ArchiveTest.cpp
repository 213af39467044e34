/*
 * Tests VArchive's binary format and reader: scalar layout and round trip, object graphs with
 * shared references and deferred callbacks, class-name rebinding, refusal of truncated, malformed
 * and too deeply nested input, and reuse of one archive for message after message. save() writes
 * through an archive into a memory stream and returns the bytes; each test then reads them back
 * through a VMemoryInStream. Objects the archive creates while reading are listed by
 * getCreatedObjects, and the tests delete them themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Vision.h"
#include "engine/core/IVSerializationBinder.h"
#include "engine/core/VModule.h"
#include "engine/core/VTypeManager.h"
#include "engine/core/VTypedObject.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/testing/VMessageCapture.h"

namespace {
VModule gArchiveTestModule(0x10100, "ArchiveTestModule", "tests", "", nullptr);

// Names recorded in the order OnDeserializationCallback runs; cleared by the graph test before it
// reads.
std::vector<std::string> g_callbackOrder;

// A node with a value, a name and up to two children.
class ArNode : public VTypedObject {
  VTYPE_DECLARE(ArNode)
public:
  std::int32_t value = 0;
  VString name;
  ArNode* left = nullptr;
  ArNode* right = nullptr;
  bool wantsCallback = false;
  int callbacks = 0;

  // Fields go out and come back in one fixed order: value, name, wantsCallback, left, right. The
  // hand-built malformed cases below follow this layout.
  void Serialize(VArchive& ar) override {
    if (ar.IsSaving()) {
      ar << value << name << wantsCallback;
      ar.WriteObject(left);
      ar.WriteObject(right);
    } else {
      ar >> value >> name >> wantsCallback;
      left = ar.ReadObjectT<ArNode>();
      right = ar.ReadObjectT<ArNode>();
    }
  }
  // The callback is requested only when wantsCallback was read back as true.
  bool WantsDeserializationCallback() override { return wantsCallback; }
  void OnDeserializationCallback() override {
    ++callbacks;
    g_callbackOrder.push_back(name.AsChar());
  }
};

class ArOther : public VTypedObject {
  VTYPE_DECLARE(ArOther)
};
} // namespace

VTYPE_IMPLEMENT(ArNode, VTypedObject, &gArchiveTestModule)
VTYPE_IMPLEMENT(ArOther, VTypedObject, &gArchiveTestModule)

namespace {
using WarningCatcher = VMessageCapture;

// The archive is scoped so that Close and its destruction happen before the bytes are taken; a
// failed Close fails the calling test.
std::vector<unsigned char> save(const std::function<void(VArchive&)>& write) {
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    write(ar);
    EXPECT_TRUE(ar.Close());
  }
  return out.TakeData();
}

// Only the listed objects are deleted, not their left/right pointers, so a shared node is deleted
// once.
void deleteTree(std::vector<VTypedObject*> objects) {
  for (VTypedObject* o : objects)
    delete o;
}
} // namespace

TEST(Archive, ScalarsRoundTrip) {
  const std::uint8_t b = 0xAB;
  const std::int32_t i = -123456;
  const std::uint32_t u = 0xDEADBEEF;
  const std::int64_t l = -(1ll << 40);
  const float f = 3.25f;
  const hkvVec3 v(1.0f, -2.5f, 1e6f);
  const VColorRef c(1, 2, 3, 4);
  // The bare "" is written as an empty string and read back into a VString.
  auto bytes = save([&](VArchive& ar) { ar << b << i << u << l << f << true << false << VString("grün") << "" << v << c; });
  // Fixed little-endian layout: byte, int32, uint32 ...
  ASSERT_GE(bytes.size(), 9u);
  EXPECT_EQ(bytes[0], 0xAB);
  // -123456 is 0xFFFE1DC0; little-endian puts its low byte 0xC0 right after the 1-byte value, and
  // 0xDEADBEEF begins at byte 1+4 = 5 with 0xEF.
  EXPECT_EQ(bytes[1], 0xC0); // -123456 = 0xFFFE1DC0
  EXPECT_EQ(bytes[5], 0xEF);

  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  std::uint8_t b2;
  std::int32_t i2;
  std::uint32_t u2;
  std::int64_t l2;
  float f2;
  bool t2, f3;
  VString s2, empty;
  hkvVec3 v2;
  VColorRef c2;
  ar >> b2 >> i2 >> u2 >> l2 >> f2 >> t2 >> f3 >> s2 >> empty >> v2 >> c2;
  EXPECT_FALSE(ar.hasError());
  EXPECT_EQ(b2, b);
  EXPECT_EQ(i2, i);
  EXPECT_EQ(u2, u);
  EXPECT_EQ(l2, l);
  EXPECT_EQ(f2, f);
  EXPECT_TRUE(t2);
  EXPECT_FALSE(f3);
  EXPECT_STREQ(s2.AsChar(), "grün");
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(v2, v);
  EXPECT_EQ(c2, c);
  // Zero remaining shows that reading consumed exactly what was written.
  EXPECT_EQ(ar.Remaining(), 0u);
}

TEST(Archive, ObjectGraphRoundTripsWithSharedReferencesAndCallbacks) {
  ArNode root, child, shared;
  root.name = "root";
  root.value = 1;
  root.wantsCallback = true;
  child.name = "child";
  child.value = 2;
  child.wantsCallback = true;
  shared.name = "shared";
  shared.value = 3;
  root.left = &child;
  root.right = &shared;
  // shared is reached through both root.right and child.left; reading must yield one object for
  // both paths.
  child.left = &shared; // referenced twice: read back as one object
  auto bytes = save([&](VArchive& ar) { ar.WriteObject(&root); });

  g_callbackOrder.clear();
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  ArNode* r = ar.ReadObjectT<ArNode>();
  ASSERT_NE(r, nullptr);
  // Callbacks wait for the end of the archive.
  EXPECT_EQ(r->callbacks, 0);
  EXPECT_TRUE(ar.Close());
  // shared never asked for a callback, so only child and root get one.
  EXPECT_EQ(r->callbacks, 1);
  ASSERT_NE(r->left, nullptr);
  ASSERT_NE(r->right, nullptr);
  EXPECT_EQ(r->left->value, 2);
  EXPECT_EQ(r->right->value, 3);
  EXPECT_EQ(r->left->left, r->right);
  // Three objects are created, not four, because shared is read once.
  EXPECT_EQ(ar.getCreatedObjects().size(), 3u);
  // Callback order is the order in which objects finished loading.
  EXPECT_EQ(g_callbackOrder, (std::vector<std::string>{"child", "root"}));
  deleteTree(ar.getCreatedObjects());
}

TEST(Archive, BinderRedirectsOldClassNames) {
  struct Binder : IVSerializationBinder {
    // Only the stored name ArOther is bound, and it maps to ArNode's type.
    VType* bindToType(const char* n) override { return std::string(n) == "ArOther" ? ArNode::GetClassTypeId() : nullptr; }
  } binder;
  ArNode node;
  node.value = 42;
  auto bytes = save([&](VArchive& ar) { ar.WriteObject(&node); });
  // Rename the stored class to ArOther (same length as "ArNode" + 1: rewrite the string).
  std::vector<unsigned char> renamed;
  {
    VMemoryOutStream out;
    VArchive ar(&out);
    ar << std::uint8_t(2) << VString("ArOther");
    // The copy skips 11 bytes: the tag byte, the 4-byte string length and the 6 characters of
    // "ArNode". The rest is appended after the new header.
    std::vector<unsigned char> payload(bytes.begin() + 1 + 4 + 6, bytes.end());
    ar.Write(payload.data(), payload.size());
    ar.Close();
    renamed = out.TakeData();
  }
  Vision::GetTypeManager()->setSerializationBinder(&binder);
  VMemoryInStream in(renamed.data(), renamed.size());
  VArchive ar(&in);
  VTypedObject* obj = ar.ReadObject();
  // The binder is cleared before any assertion, so a failed check cannot leave it installed for
  // other tests.
  Vision::GetTypeManager()->setSerializationBinder(nullptr);
  ASSERT_NE(obj, nullptr);
  ASSERT_TRUE(obj->IsOfType(ArNode::GetClassTypeId()));
  EXPECT_EQ(static_cast<ArNode*>(obj)->value, 42);
  delete obj;
}

// Every truncation of a valid archive fails cleanly with a warning.
TEST(Archive, TruncatedDataFailsAtEveryLength) {
  ArNode root, child;
  root.name = "root";
  root.left = &child;
  child.name = "child";
  // The trailing 7 means even a prefix holding the whole object is still missing data, so every
  // length below the full size must fail.
  auto bytes = save([&](VArchive& ar) { ar.WriteObject(&root); ar << 7; });
  WarningCatcher catcher;
  for (std::size_t len = 0; len < bytes.size(); ++len) {
    VMemoryInStream in(bytes.data(), len);
    VArchive ar(&in, "truncated");
    ArNode* r = ar.ReadObjectT<ArNode>();
    std::int32_t tail = -1;
    ar >> tail;
    EXPECT_TRUE(ar.hasError()) << "length " << len;
    EXPECT_FALSE(ar.Close());
    EXPECT_EQ(tail, 0) << "reads after an error answer zero";
    (void)r;
    deleteTree(ar.getCreatedObjects());
  }
  EXPECT_FALSE(catcher.warnings.empty());
  // The warning carries the archive's name, given as the second constructor argument.
  EXPECT_NE(catcher.warnings.back().find("truncated"), std::string::npos);
}

TEST(Archive, MalformedInputIsReportedNotTrusted) {
  struct Case {
    const char* name;
    std::function<void(VArchive&)> write;
    const char* expectedText;
  };
  // Each case hand-writes bytes: tag 0 stands for a null object, 1 for a reference by index, 2 for
  // a new object with its class name and length. A reference to index 0 before any object, or a
  // class-name length far beyond the data, must be refused.
  const Case cases[] = {
      {"bad tag", [](VArchive& ar) { ar << std::uint8_t(9); }, "bad object tag"},
      {"reference before any object", [](VArchive& ar) { ar << std::uint8_t(1) << std::uint32_t(0); }, "unknown object"},
      {"unknown class",
       [](VArchive& ar) { ar << std::uint8_t(2) << VString("NoSuchClass") << std::uint32_t(0); }, "unknown class"},
      {"empty class name", [](VArchive& ar) { ar << std::uint8_t(2) << VString("") << std::uint32_t(0); },
       "malformed class name"},
      {"huge class name", [](VArchive& ar) { ar << std::uint8_t(2) << std::uint32_t(0x7fffffff); },
       "malformed class name"},
      {"object length beyond data",
       [](VArchive& ar) { ar << std::uint8_t(2) << VString("ArNode") << std::uint32_t(1000); }, "runs past the end"},
      {"object shorter than it reads",
       [](VArchive& ar) { ar << std::uint8_t(2) << VString("ArNode") << std::uint32_t(2) << std::int32_t(5); },
       "past the end"},
      {"object longer than it reads",
       [](VArchive& ar) {
         // The declared length is more than the object's Serialize reads, so the leftover bytes
         // are reported together with both counts.
         ar << std::uint8_t(2) << VString("ArNode") << std::uint32_t(4 + 4 + 4 + 1 + 1 + 3);
         ar << std::int32_t(1) << VString("") << false << std::uint8_t(0) << std::uint8_t(0) << std::uint8_t(1)
            << std::uint8_t(2) << std::uint8_t(3);
       },
       "read 14 of its 17 bytes"},
      {"wrong type where another is expected",
       [](VArchive& ar) {
         // The nested object is an ArOther where ReadObjectT<ArNode> asks for an ArNode.
         ar << std::uint8_t(2) << VString("ArNode") << std::uint32_t(29);
         ar << std::int32_t(1) << VString("") << false << std::uint8_t(2) << VString("ArOther") << std::uint32_t(0)
            << std::uint8_t(0);
       },
       "was expected"},
      {"string longer than data", [](VArchive& ar) { ar << std::uint8_t(0) << std::uint32_t(50); }, "string"},
  };
  WarningCatcher catcher;
  for (const Case& c : cases) {
    auto bytes = save(c.write);
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in, c.name);
    VTypedObject* obj = ar.ReadObject();
    // When reading the object raised no error, a string read follows so that the string case can
    // fail.
    if (!ar.hasError()) {
      VString s;
      ar >> s; // the string case: an object ref of null, then a string
    }
    EXPECT_TRUE(ar.hasError()) << c.name;
    // A failed read returns no object, even if some objects were created before the error.
    EXPECT_EQ(obj, nullptr) << c.name;
    EXPECT_NE(ar.getErrorText().find(c.expectedText), std::string::npos) << c.name << ": " << ar.getErrorText();
    deleteTree(ar.getCreatedObjects());
  }
  // Each case must produce at least one warning.
  EXPECT_GE(catcher.warnings.size(), std::size(cases));
}

TEST(Archive, DeeplyNestedObjectsAreRefused) {
  // A chain of 300 nodes, each the left child of the previous.
  std::vector<std::unique_ptr<ArNode>> chain;
  for (int i = 0; i < 300; ++i) {
    chain.push_back(std::make_unique<ArNode>());
    if (i > 0)
      chain[i - 1]->left = chain[i].get();
  }
  auto bytes = save([&](VArchive& ar) { ar.WriteObject(chain[0].get()); });
  WarningCatcher catcher;
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  // The whole chain is refused: the result is null and an error is set, and objects created before
  // the refusal are still deleted.
  EXPECT_EQ(ar.ReadObject(), nullptr);
  EXPECT_TRUE(ar.hasError());
  deleteTree(ar.getCreatedObjects());
}

TEST(Archive, NoCallbacksAfterAnError) {
  ArNode node;
  node.wantsCallback = true;
  auto bytes = save([&](VArchive& ar) { ar.WriteObject(&node); });
  // The object itself reads fine; only the next read meets the bad tag.
  bytes.push_back(9); // a bad tag after the object
  WarningCatcher catcher;
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  auto* n = ar.ReadObjectT<ArNode>();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(ar.ReadObject(), nullptr);
  // The error makes Close fail, and the node that was already read gets no callback.
  EXPECT_FALSE(ar.Close());
  EXPECT_EQ(n->callbacks, 0);
  // n is also in getCreatedObjects, so deleting it alone frees everything.
  delete n;
}

// One archive serving message after message: each use writes and reads only
// its own data, whatever the use before it left (a larger message, objects
// it wrote, a failure, unread bytes).
TEST(Archive, AnArchiveOpenedAgainKeepsNothingOfItsLastUse) {
  ArNode node;
  node.name = "node";
  node.value = 7;
  VArchive ar;
  VMemoryOutStream out;
  // A saving use: what a fresh archive would write of the same calls.
  const auto written = [&](const std::function<void(VArchive&)>& write) {
    out.Reset();
    ar.Open(&out, "message");
    write(ar);
    EXPECT_TRUE(ar.Close()) << ar.getErrorText();
    EXPECT_EQ(out.GetData(), save(write));
    return out.GetData();
  };
  const std::vector<unsigned char> large(5000, 0x22);
  // A 5000-byte message comes first, so anything the archive kept of it would show up in the
  // shorter messages after it.
  written([&](VArchive& a) { a.Write(large.data(), large.size()); });
  written([&](VArchive& a) { a << std::int32_t{3}; });
  // The node written again is written whole, not as a reference into the
  // message before.
  written([&](VArchive& a) { a.WriteObject(&node); });
  // The node is written twice in a row; the second result must equal a fresh write, so references
  // from the previous message are forgotten.
  const std::vector<unsigned char> nodeMessage = written([&](VArchive& a) { a.WriteObject(&node); });
  {
    WarningCatcher catcher;
    out.Reset();
    ar.Open(&out, "failing");
    ar << std::int32_t{1};
    ar.fail("made to fail");
    EXPECT_FALSE(ar.Close());
    // The int written before fail() never reaches the stream.
    EXPECT_TRUE(out.GetData().empty());
  }
  written([&](VArchive& a) { a << std::int32_t{4}; });

  // Loading uses: a long message read halfway, then a short one.
  VMemoryInStream longIn(large.data(), large.size());
  ar.Open(&longIn, "long");
  std::int32_t value = 0;
  ar >> value;
  // 4996 bytes are left unread when the archive is opened again.
  EXPECT_EQ(ar.Remaining(), large.size() - 4);
  const std::vector<unsigned char> shortBytes = save([](VArchive& a) { a << std::int32_t{9}; });
  VMemoryInStream shortIn(shortBytes.data(), shortBytes.size());
  ar.Open(&shortIn, "short");
  ar >> value;
  EXPECT_EQ(value, 9);
  EXPECT_EQ(ar.Remaining(), 0u);
  EXPECT_TRUE(ar.Close());
  // After a failed read, the next message reads from its start.
  {
    WarningCatcher catcher;
    VMemoryInStream again(shortBytes.data(), shortBytes.size());
    ar.Open(&again, "too short");
    std::int64_t tooLong = 0;
    // An 8-byte read from a 4-byte message sets the error.
    ar >> tooLong;
    EXPECT_TRUE(ar.hasError());
  }
  VMemoryInStream nodeIn(nodeMessage.data(), nodeMessage.size());
  ar.Open(&nodeIn, "node");
  // Opening clears the error left by the previous use.
  EXPECT_FALSE(ar.hasError());
  ArNode* read = ar.ReadObjectT<ArNode>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->value, 7);
  // Only the object from this message is listed, none from earlier uses.
  EXPECT_EQ(ar.getCreatedObjects().size(), 1u);
  EXPECT_TRUE(ar.Close());
  delete read;
}
