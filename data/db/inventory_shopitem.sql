-- Shop items: the upgrade levels of one item (NULL: no such level), listed in
-- the shop by sortingNumber. Every inventory object belongs to exactly one
-- shop item; a saved item that belongs to none is dropped on loading.
INSERT INTO inventory_shopitem (id, sortingNumber, level1InventoryObject_id, level2InventoryObject_id, level3InventoryObject_id) VALUES
(1, 100, 1, NULL, NULL), -- rusty
(2, 110, 2, NULL, NULL), -- trusty
(3, 120, 3, NULL, NULL), -- hasty
(4, 130, 4, NULL, NULL), -- swift
(5, 140, 5, NULL, NULL), -- fat
(6, 150, 6, NULL, NULL), -- massive
(7, 160, 7, NULL, NULL), -- serious
(8, 170, 8, NULL, NULL), -- uber
(9, 200, 9, 10, 11), -- spittingeve
(10, 210, 12, 13, 14), -- spittinglizzie
(11, 220, 15, 16, 17), -- bouncyblunderbuss
(12, 230, 18, 19, 20), -- spittingmary
(13, 240, 21, 22, 23), -- bloomyblunderbuss
(14, 250, 24, 25, 26), -- blastermaster
(15, 260, 27, 28, 29), -- deadlyblunderbuss
(16, 270, 30, 31, 32), -- blasterexplosivo
(17, 280, 33, 34, 35), -- blastermastertornado
(18, 290, 36, 37, 38), -- bonecrusher
(19, 300, 39, 40, 41), -- drroruzevesspecial
(20, 300, 42, 43, 44), -- repairkit
(21, 310, 45, 46, 47), -- stickybombs
(22, 320, 48, 49, 50), -- homingmissiles
(23, 330, 51, 52, 53), -- blastwave
(24, 340, 54, 55, 56), -- themagnetizer
(25, 350, 57, 58, 59), -- superrepairkit
(26, 360, 60, 61, 62), -- drones
(27, 370, 63, 64, 65), -- teslagun
(28, 380, 66, 67, 68), -- railgun
(29, 390, 69, 70, 71), -- nuke
(30, 400, 105, 106, 107), -- ramingtonsteel
(31, 410, 108, 109, 110), -- grindermaster
(32, 420, 111, 112, 113), -- lancealot
(33, 430, 114, 115, 116), -- spikeddeath
(34, 440, 117, 118, 119); -- ramadam

-- A shop item is offered from its first level on to the end of the chain
-- (level ids follow the chain).
WITH firstLevel (shopitem_id, level_id) AS (VALUES
  (1, 1),
  (2, 2),
  (3, 5),
  (4, 9),
  (5, 13),
  (6, 18),
  (7, 24),
  (8, 30),
  (9, 1),
  (10, 2),
  (11, 4),
  (12, 6),
  (13, 9),
  (14, 12),
  (15, 15),
  (16, 18),
  (17, 21),
  (18, 25),
  (19, 29),
  (20, 1),
  (21, 3),
  (22, 5),
  (23, 8),
  (24, 11),
  (25, 14),
  (26, 17),
  (27, 20),
  (28, 24),
  (29, 28),
  (30, 1),
  (31, 4),
  (32, 10),
  (33, 16),
  (34, 23))
INSERT INTO inventory_shopitem_availableInLevels (shopitem_id, level_id)
SELECT firstLevel.shopitem_id, inventory_level.id
FROM firstLevel JOIN inventory_level ON inventory_level.id >= firstLevel.level_id
ORDER BY firstLevel.shopitem_id, inventory_level.id;
