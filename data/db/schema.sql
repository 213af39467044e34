-- Schema of the game database "bin/torvalen".
--
-- The build runs this file first, then the content files, all in one
-- transaction (see CMakeLists.txt). Every foreign key is deferred, so the
-- content files may insert rows in any order; the commit fails when a
-- reference points nowhere. The game opens the built file read-only.
--
-- Conventions of the columns the game reads:
--   * a column ending in "_id" holds the id of a row of another table;
--   * "no row" (no following level, no cut-scene level, no upgrade level) is
--     NULL, which the game's integer reader sees as 0;
--   * string ids are the ids of stavel_stringidentifier (0 to 535).

PRAGMA foreign_keys = ON;

-- Languages: id = the game's language number, languageCode = the code the
-- settings file stores ("de", "en", ...).
CREATE TABLE stavel_language (
  id           INTEGER PRIMARY KEY CHECK (id BETWEEN 0 AND 8),
  languageCode TEXT    NOT NULL UNIQUE CHECK (languageCode <> '')
) STRICT;

-- The 536 string ids with their symbolic names (NULL for reserved ids).
CREATE TABLE stavel_stringidentifier (
  id   INTEGER PRIMARY KEY CHECK (id BETWEEN 0 AND 535),
  name TEXT    UNIQUE
) STRICT;

-- One text per language and string id. Line feeds split a text into lines.
CREATE TABLE stavel_localizedstring (
  language_id         INTEGER NOT NULL
    REFERENCES stavel_language (id) DEFERRABLE INITIALLY DEFERRED,
  stringIdentifier_id INTEGER NOT NULL
    REFERENCES stavel_stringidentifier (id) DEFERRABLE INITIALLY DEFERRED,
  localizedString     TEXT    NOT NULL,
  PRIMARY KEY (language_id, stringIdentifier_id)
) STRICT, WITHOUT ROWID;

-- Loading screens: a background picture and the tips placed on it.
CREATE TABLE inventory_loadingscreen (
  id              INTEGER PRIMARY KEY CHECK (id > 0),
  backgroundImage TEXT    NOT NULL CHECK (backgroundImage <> '')
) STRICT;

-- One tip: its text, its position in 1920 x 1080 reference pixels (x from
-- the left, y from the top) and its alignment (0 left, 1 centred, 2 right).
CREATE TABLE inventory_loadingscreentext (
  id                     INTEGER PRIMARY KEY CHECK (id > 0),
  descriptionStringID_id INTEGER NOT NULL
    REFERENCES stavel_stringidentifier (id) DEFERRABLE INITIALLY DEFERRED,
  posX                   INTEGER NOT NULL CHECK (posX BETWEEN 0 AND 1920),
  posY                   INTEGER NOT NULL CHECK (posY BETWEEN 0 AND 1080),
  alignment              INTEGER NOT NULL CHECK (alignment IN (0, 1, 2))
) STRICT;

CREATE TABLE inventory_loadingscreen_texts (
  id                   INTEGER PRIMARY KEY,
  loadingscreen_id     INTEGER NOT NULL
    REFERENCES inventory_loadingscreen (id) DEFERRABLE INITIALLY DEFERRED,
  loadingscreentext_id INTEGER NOT NULL
    REFERENCES inventory_loadingscreentext (id) DEFERRABLE INITIALLY DEFERRED,
  UNIQUE (loadingscreen_id, loadingscreentext_id)
) STRICT;

-- The three acts of the level chain and their names.
CREATE TABLE inventory_act (
  id                     INTEGER PRIMARY KEY CHECK (id BETWEEN 1 AND 3),
  descriptionStringID_id INTEGER NOT NULL
    REFERENCES stavel_stringidentifier (id) DEFERRABLE INITIALLY DEFERRED
) STRICT;

-- Inventory categories; the game uses category_id - 1:
-- 1 primary weapons, 2 rams, 3 buggy bodies, 4 secondary weapons.
CREATE TABLE inventory_category (
  id                     INTEGER PRIMARY KEY CHECK (id BETWEEN 1 AND 4),
  descriptionStringID_id INTEGER NOT NULL
    REFERENCES stavel_stringidentifier (id) DEFERRABLE INITIALLY DEFERRED
) STRICT;

-- Everything a player can own. Ids 0 (no upgrade level) and 999 (empty
-- equipment slot) have a meaning of their own and are never objects.
-- The clip rectangle is in texels of the shop picture.
CREATE TABLE inventory_inventoryobject (
  id                     INTEGER PRIMARY KEY CHECK (id BETWEEN 1 AND 998),
  itemNameStringID_id    INTEGER NOT NULL
    REFERENCES stavel_stringidentifier (id) DEFERRABLE INITIALLY DEFERRED,
  descriptionStringID_id INTEGER NOT NULL
    REFERENCES stavel_stringidentifier (id) DEFERRABLE INITIALLY DEFERRED,
  price                  INTEGER NOT NULL CHECK (price BETWEEN 0 AND 99999),
  category_id            INTEGER NOT NULL
    REFERENCES inventory_category (id) DEFERRABLE INITIALLY DEFERRED,
  shopImageFilename      TEXT    NOT NULL CHECK (shopImageFilename <> ''),
  shopImageClipStartX    REAL    NOT NULL,
  shopImageClipEndX      REAL    NOT NULL,
  shopImageClipStartY    REAL    NOT NULL,
  shopImageClipEndY      REAL    NOT NULL,
  prefabFilename         TEXT    NOT NULL UNIQUE CHECK (prefabFilename <> ''),
  CHECK (shopImageClipStartX < shopImageClipEndX),
  CHECK (shopImageClipStartY < shopImageClipEndY)
) STRICT;

-- Levels. followingLevel_id chains them; NULL ends the chain. levelType 2
-- marks a boss level. The balancing items are the loadout of a player who
-- drops into the level.
CREATE TABLE inventory_level (
  id                     INTEGER PRIMARY KEY CHECK (id > 0),
  relativeFilename       TEXT    NOT NULL UNIQUE CHECK (relativeFilename <> ''),
  descriptionStringID_id INTEGER NOT NULL
    REFERENCES stavel_stringidentifier (id) DEFERRABLE INITIALLY DEFERRED,
  worldmapX              INTEGER NOT NULL CHECK (worldmapX BETWEEN 0 AND 6144),
  worldmapY              INTEGER NOT NULL CHECK (worldmapY BETWEEN 0 AND 720),
  act_id                 INTEGER NOT NULL
    REFERENCES inventory_act (id) DEFERRABLE INITIALLY DEFERRED,
  followingLevel_id      INTEGER UNIQUE CHECK (followingLevel_id <> id)
    REFERENCES inventory_level (id) DEFERRABLE INITIALLY DEFERRED,
  levelType              INTEGER NOT NULL CHECK (levelType IN (1, 2)),
  levelNumber            INTEGER NOT NULL CHECK (levelNumber BETWEEN 1 AND 11),
  freeplayGold           INTEGER NOT NULL CHECK (freeplayGold >= 0),
  balancingBuggy_id      INTEGER NOT NULL
    REFERENCES inventory_inventoryobject (id) DEFERRABLE INITIALLY DEFERRED,
  balancingPrimary_id    INTEGER NOT NULL
    REFERENCES inventory_inventoryobject (id) DEFERRABLE INITIALLY DEFERRED,
  balancingSecondary_id  INTEGER NOT NULL
    REFERENCES inventory_inventoryobject (id) DEFERRABLE INITIALLY DEFERRED,
  balancingRam_id        INTEGER NOT NULL
    REFERENCES inventory_inventoryobject (id) DEFERRABLE INITIALLY DEFERRED
) STRICT;

CREATE TABLE inventory_level_possibleLoadingScreens (
  id               INTEGER PRIMARY KEY,
  level_id         INTEGER NOT NULL
    REFERENCES inventory_level (id) DEFERRABLE INITIALLY DEFERRED,
  loadingscreen_id INTEGER NOT NULL
    REFERENCES inventory_loadingscreen (id) DEFERRABLE INITIALLY DEFERRED,
  UNIQUE (level_id, loadingscreen_id)
) STRICT;

-- The single configuration row (id 1).
CREATE TABLE inventory_gameconfiguration (
  id               INTEGER PRIMARY KEY CHECK (id = 1),
  startingLevel_id INTEGER NOT NULL
    REFERENCES inventory_level (id) DEFERRABLE INITIALLY DEFERRED
) STRICT;

-- Cut-scenes; a cut-scene with runBeforeLevel_id plays before that level.
CREATE TABLE inventory_cutscene (
  id                     INTEGER PRIMARY KEY CHECK (id > 0),
  relativeFilename       TEXT    NOT NULL UNIQUE CHECK (relativeFilename <> ''),
  descriptionStringID_id INTEGER NOT NULL
    REFERENCES stavel_stringidentifier (id) DEFERRABLE INITIALLY DEFERRED,
  runBeforeLevel_id      INTEGER UNIQUE
    REFERENCES inventory_level (id) DEFERRABLE INITIALLY DEFERRED,
  runAfterLevel_id       INTEGER UNIQUE
    REFERENCES inventory_level (id) DEFERRABLE INITIALLY DEFERRED
) STRICT;

-- Shop items: up to three inventory objects as the upgrade levels of one
-- item, listed by sortingNumber. A third level needs a second one.
CREATE TABLE inventory_shopitem (
  id                       INTEGER PRIMARY KEY CHECK (id > 0),
  sortingNumber            INTEGER NOT NULL,
  level1InventoryObject_id INTEGER NOT NULL UNIQUE
    REFERENCES inventory_inventoryobject (id) DEFERRABLE INITIALLY DEFERRED,
  level2InventoryObject_id INTEGER UNIQUE
    REFERENCES inventory_inventoryobject (id) DEFERRABLE INITIALLY DEFERRED,
  level3InventoryObject_id INTEGER UNIQUE
    REFERENCES inventory_inventoryobject (id) DEFERRABLE INITIALLY DEFERRED,
  CHECK (level3InventoryObject_id IS NULL OR level2InventoryObject_id IS NOT NULL)
) STRICT;

CREATE TABLE inventory_shopitem_availableInLevels (
  id          INTEGER PRIMARY KEY,
  shopitem_id INTEGER NOT NULL
    REFERENCES inventory_shopitem (id) DEFERRABLE INITIALLY DEFERRED,
  level_id    INTEGER NOT NULL
    REFERENCES inventory_level (id) DEFERRABLE INITIALLY DEFERRED,
  UNIQUE (shopitem_id, level_id)
) STRICT;
