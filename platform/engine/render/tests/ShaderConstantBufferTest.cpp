// Named shader constants: every draw copies its pass's buffer and sets its
// own values, so copies must stay apart from the buffer they came from.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/VShaderConstantBuffer.h"

namespace {
VShaderConstantBuffer::Value v(float x) {
  return {x, x + 1, x + 2, x + 3};
}
} // namespace

TEST(ShaderConstants, ACopyTakesNewNamesAndValuesWithoutChangingItsSource) {
  VShaderConstantBuffer pass;
  pass.SetValue("FlashColor", v(1));
  pass.SetValue("FlashStrength", v(2));

  VShaderConstantBuffer draw = pass;
  draw.SetValue("flashstrength", v(5)); // an existing name, any case
  draw.SetValue("ModelTint", v(7));     // a new one

  EXPECT_EQ(pass.GetRegisterCount(), 2);
  EXPECT_EQ(pass.GetRegisterByName("ModelTint"), -1);
  EXPECT_FLOAT_EQ(pass.GetFloat("FlashStrength"), 2);
  EXPECT_EQ(draw.GetRegisterCount(), 3);
  EXPECT_FLOAT_EQ(draw.GetFloat("FlashStrength"), 5);
  EXPECT_FLOAT_EQ(draw.GetFloat("ModelTint"), 7);
  EXPECT_STREQ(draw.GetRegisterName(2), "ModelTint");

  // A later copy of the source sees neither.
  VShaderConstantBuffer other = pass;
  other.SetValue("Other", v(9));
  EXPECT_EQ(draw.GetRegisterByName("Other"), -1);
  EXPECT_EQ(pass.GetRegisterCount(), 2);
}

TEST(ShaderConstants, ManyRegistersKeepTheirValuesAcrossCopies) {
  VShaderConstantBuffer b;
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(b.SetValue(("c" + std::to_string(i)).c_str(), v(float(i))), i);
  VShaderConstantBuffer copy = b;
  const float one[4] = {-1, -2, -3, -4};
  copy.SetSingleRegisterF(15, one);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    VShaderConstantBuffer::Value got{};
    ASSERT_TRUE(b.GetValue(("C" + std::to_string(i)).c_str(), got));
    EXPECT_EQ(got, v(float(i)));
    ASSERT_NE(copy.GetRegister(i), nullptr);
    EXPECT_FLOAT_EQ(copy.GetRegister(i)[0], i == 15 ? -1.0f : float(i));
  }
  EXPECT_EQ(b.GetRegister(20), nullptr);
  EXPECT_EQ(b.GetRegister(-1), nullptr);
  EXPECT_EQ(b.GetRegisterName(20), nullptr);
  EXPECT_FLOAT_EQ(VShaderConstantBuffer().GetFloat("none", 3), 3);
  EXPECT_EQ(VShaderConstantBuffer().GetRegisterByName("none"), -1);
}
