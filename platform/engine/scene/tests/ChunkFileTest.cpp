/*
 * Round-trips chunks through an in-memory VChunkFile. The tests cover typed values, an empty
 * chunk, a read past a chunk's end that fails and sets the error, and the next chunk still
 * opening.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "engine/scene/VChunkFile.h"

TEST(ChunkFile, WritesAndReadsTaggedChunks) {
  // Four characters pack with the first one in the top byte: 'S' 0x53, 'E' 0x45, 'C' 0x43, 'M'
  // 0x4D.
  EXPECT_EQ(VChunkFile::MakeChunkID("SECM"), 0x5345434Du);
  EXPECT_EQ(VChunkFile::chunkIdText(0x494E464F), "INFO");

  VChunkFile out;
  out.beginSaving(VChunkFile::MakeChunkID("TEST"), "mem");
  ASSERT_TRUE(out.StartChunk(VChunkFile::MakeChunkID("INFO")));
  out.WriteChar(0);
  out.WriteInt(-5);
  out.WriteFloat(2.5f);
  out.WriteString("dust.xml");
  out.EndChunk();
  ASSERT_TRUE(out.StartChunk(VChunkFile::MakeChunkID("EMPT")));
  out.EndChunk();
  EXPECT_FALSE(out.HasError());

  VChunkFile in;
  ASSERT_TRUE(in.openForReading(out.getBytes(), "mem"));
  EXPECT_EQ(in.getKind(), VChunkFile::MakeChunkID("TEST"));
  VChunkFile::ChunkId id;
  ASSERT_TRUE(in.OpenNextChunk(id));
  EXPECT_EQ(id, VChunkFile::MakeChunkID("INFO"));
  std::uint8_t version;
  std::int32_t i;
  float f;
  VString s;
  EXPECT_TRUE(in.ReadChar(version) && in.ReadInt(i) && in.ReadFloat(f) && in.ReadString(s));
  EXPECT_EQ(i, -5);
  EXPECT_EQ(f, 2.5f);
  EXPECT_STREQ(s.AsChar(), "dust.xml");
  // The four reads used exactly the chunk's bytes, so nothing is left over.
  EXPECT_EQ(in.GetRemainingChunkBytes(), 0u);
  ASSERT_TRUE(in.OpenNextChunk(id));
  EXPECT_EQ(id, VChunkFile::MakeChunkID("EMPT"));
  EXPECT_FALSE(in.OpenNextChunk(id));
  EXPECT_FALSE(in.HasError());
}

TEST(ChunkFile, ReadsStopAtTheChunksEnd) {
  WarningCatcher warnings;
  VChunkFile out;
  out.beginSaving(0, "mem");
  out.StartChunk(VChunkFile::MakeChunkID("AAAA"));
  out.WriteInt(7);
  // When read back as a string length, this makes ReadString overrun the chunk.
  out.WriteDWord(1000); // a string length far beyond the chunk
  out.EndChunk();
  out.StartChunk(VChunkFile::MakeChunkID("BBBB"));
  out.WriteInt(9);
  out.EndChunk();
  EXPECT_FALSE(out.StartChunk(0) && out.StartChunk(0)) << "chunks do not nest";

  VChunkFile in;
  ASSERT_TRUE(in.openForReading(out.getBytes(), "mem"));
  VChunkFile::ChunkId id;
  ASSERT_TRUE(in.OpenNextChunk(id));
  std::int32_t v = 0;
  VString s("old");
  EXPECT_TRUE(in.ReadInt(v));
  EXPECT_FALSE(in.ReadString(s));
  // A failed read empties its output instead of keeping the old value.
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(in.HasError());
  in.ClearError();
  ASSERT_TRUE(in.OpenNextChunk(id)) << "the next chunk is still found";
  EXPECT_TRUE(in.ReadInt(v));
  EXPECT_EQ(v, 9);
  // The chunk held only the int 9, so a second read passes its end and gives 0.
  EXPECT_FALSE(in.ReadInt(v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(warnings.saw("read past the end of chunk 'BBBB'"));
}
