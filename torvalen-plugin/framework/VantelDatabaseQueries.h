/*
 * Holds the SQL texts as compile-time string constants grouped by table family. Each ? is a
 * positional parameter that callers bind in order.
 */
#pragma once

// The statements the game runs on its database (localisation, level
// information and inventory managers). The database content tests prepare
// these same texts against the built database.
namespace VantelDatabaseQueries {

inline constexpr const char* Languages = "SELECT id, languageCode FROM stavel_language";
// Takes two parameters in order: the language id, then the string identifier id.
inline constexpr const char* Text =
    "SELECT localizedString FROM stavel_localizedstring WHERE language_id = ? AND stringIdentifier_id = ?";

// MAX(id) always returns one row, which holds NULL when the table is empty, so callers must test
// for NULL before using the value.
inline constexpr const char* MaxLoadingScreenId = "SELECT MAX(id) FROM inventory_loadingscreen";
inline constexpr const char* ScreenTextIds =
    "SELECT loadingscreentext_id FROM inventory_loadingscreen_texts WHERE loadingscreen_id=?";
inline constexpr const char* ScreenText =
    "SELECT descriptionStringID_id, posX, posY, alignment FROM inventory_loadingscreentext WHERE id=?";
inline constexpr const char* Screens = "SELECT id, backgroundImage FROM inventory_loadingscreen";

inline constexpr const char* MaxLevelId = "SELECT MAX(id) FROM inventory_level";
// Reads only the configuration row with id 1; if that row is missing, no row comes back.
inline constexpr const char* StartingLevel =
    "SELECT startingLevel_id FROM inventory_gameconfiguration WHERE id=1";
// One parameter, the level id. The thirteen columns come back in the listed order, so readers
// index them by position.
inline constexpr const char* Level =
    "SELECT relativeFilename, descriptionStringID_id, worldmapX, worldmapY, act_id, followingLevel_id, "
    "levelType, levelNumber, freeplayGold, balancingBuggy_id, balancingPrimary_id, balancingSecondary_id, "
    "balancingRam_id FROM inventory_level WHERE id=?";
// Join-table lookup with one row per loading screen allowed for the bound level id.
inline constexpr const char* LevelScreens =
    "SELECT loadingscreen_id FROM inventory_level_possibleLoadingScreens WHERE level_id=?";

inline constexpr const char* MaxCutsceneId = "SELECT MAX(id) FROM inventory_cutscene";
// No parameters: returns every cutscene in one pass.
inline constexpr const char* Cutscenes =
    "SELECT id, relativeFilename, descriptionStringID_id, runBeforeLevel_id, runAfterLevel_id FROM "
    "inventory_cutscene";

inline constexpr const char* MaxInventoryObjectId = "SELECT MAX(id) FROM inventory_inventoryobject";
inline constexpr const char* Objects =
    "SELECT id, itemNameStringID_id, descriptionStringID_id, price, category_id, shopImageFilename, "
    "shopImageClipStartX, shopImageClipEndX, shopImageClipStartY, shopImageClipEndY, prefabFilename  FROM "
    "inventory_inventoryobject";
inline constexpr const char* ShopItems =
    "SELECT id, level1InventoryObject_id, level2InventoryObject_id, level3InventoryObject_id FROM "
    "inventory_shopitem ORDER BY sortingNumber, id";
inline constexpr const char* ShopItemLevels =
    "SELECT level_id FROM inventory_shopitem_availableInLevels WHERE shopitem_id=?";

} // namespace VantelDatabaseQueries
