#pragma once

// Languages of the game database (ids of its language table).
struct VantelLanguages {
  enum Enum : int {
    NoLanguage = 0,
    German = 1,
    English = 2,
    Italian = 3,
    French = 4,
    Spanish = 5,
    Russian = 6,
    Czech = 7,
    Polish = 8,
    LanguageCount = 9
  };
};
