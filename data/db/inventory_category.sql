-- Inventory categories and the string ids of their shop titles.
INSERT INTO inventory_category (id, descriptionStringID_id) VALUES
(1, 420), -- primary weapons (Shop_CategoryPrimary)
(2, 423), -- rams (Shop_CategoryRams)
(3, 422), -- buggy bodies (Shop_CategoryBuggy)
(4, 421); -- secondary weapons (Shop_CategorySecondary)
