// The main function of every test program. CTest runs a program once per
// suite (or per case), so a run in which every case was skipped (the game's
// data or a display is missing) reports CTest's skip code, 77, rather than a
// pass; a failure still fails.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (result == 0 && run.skipped_test_count() > 0 && run.successful_test_count() == 0 &&
      run.failed_test_count() == 0)
    return 77;
  return result;
}
