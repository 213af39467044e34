#pragma once
#include <string>

// Draws the garage shop's pictures into the data folder: one picture per
// shop item named in the inventory table's SQL source (three 128-pixel cells
// side by side, one per upgrade level), the coin, the money meter and the
// information plate. Returns the number of files written, or -1 (with a
// message) when the SQL cannot be read or a file cannot be written.
int drawShopTextures(const std::string& dataFolder, const std::string& inventorySql);
