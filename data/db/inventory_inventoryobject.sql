-- Inventory objects: buggy bodies 1-8 (1 the basic one, 8 the best),
-- primary weapons 9-41, secondary weapons 42-71, rams 105-119; weapons and
-- rams come in three upgrade levels with consecutive ids. Ids 72-104 are free.
--
-- Files: the prefab of an object is "prefabs/buggy/<folder>/<item>_<level>.vprefab"
-- and the shop picture of a shop item "textures/gui/shop/items/<folder>/<item>.dds",
-- a strip of 128 x 128 icons with upgrade level n in column n; <folder> is
-- bodies, primary, secondary or rams. The starting loadout (1, 9, 105) is free.
INSERT INTO inventory_inventoryobject (id, itemNameStringID_id, descriptionStringID_id, price, category_id, shopImageFilename, shopImageClipStartX, shopImageClipEndX, shopImageClipStartY, shopImageClipEndY, prefabFilename) VALUES
(1, 158, 159, 0, 3, 'textures/gui/shop/items/bodies/rusty.dds', 0, 128, 0, 128, 'prefabs/buggy/bodies/rusty_1.vprefab'), -- rusty
(2, 220, 221, 490, 3, 'textures/gui/shop/items/bodies/trusty.dds', 0, 128, 0, 128, 'prefabs/buggy/bodies/trusty_1.vprefab'), -- trusty
(3, 116, 117, 2300, 3, 'textures/gui/shop/items/bodies/hasty.dds', 0, 128, 0, 128, 'prefabs/buggy/bodies/hasty_1.vprefab'), -- hasty
(4, 206, 207, 6300, 3, 'textures/gui/shop/items/bodies/swift.dds', 0, 128, 0, 128, 'prefabs/buggy/bodies/swift_1.vprefab'), -- swift
(5, 108, 109, 12000, 3, 'textures/gui/shop/items/bodies/fat.dds', 0, 128, 0, 128, 'prefabs/buggy/bodies/fat_1.vprefab'), -- fat
(6, 130, 131, 20000, 3, 'textures/gui/shop/items/bodies/massive.dds', 0, 128, 0, 128, 'prefabs/buggy/bodies/massive_1.vprefab'), -- massive
(7, 160, 161, 33000, 3, 'textures/gui/shop/items/bodies/serious.dds', 0, 128, 0, 128, 'prefabs/buggy/bodies/serious_1.vprefab'), -- serious
(8, 222, 223, 49000, 3, 'textures/gui/shop/items/bodies/uber.dds', 0, 128, 0, 128, 'prefabs/buggy/bodies/uber_1.vprefab'), -- uber
(9, 176, 177, 0, 1, 'textures/gui/shop/items/primary/spittingeve.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/spittingeve_1.vprefab'), -- spittingeve I
(10, 178, 177, 730, 1, 'textures/gui/shop/items/primary/spittingeve.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/spittingeve_2.vprefab'), -- spittingeve II
(11, 180, 177, 2100, 1, 'textures/gui/shop/items/primary/spittingeve.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/spittingeve_3.vprefab'), -- spittingeve III
(12, 182, 183, 280, 1, 'textures/gui/shop/items/primary/spittinglizzie.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/spittinglizzie_1.vprefab'), -- spittinglizzie I
(13, 184, 183, 1200, 1, 'textures/gui/shop/items/primary/spittinglizzie.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/spittinglizzie_2.vprefab'), -- spittinglizzie II
(14, 186, 183, 2900, 1, 'textures/gui/shop/items/primary/spittinglizzie.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/spittinglizzie_3.vprefab'), -- spittinglizzie III
(15, 72, 73, 920, 1, 'textures/gui/shop/items/primary/bouncyblunderbuss.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/bouncyblunderbuss_1.vprefab'), -- bouncyblunderbuss I
(16, 74, 73, 2400, 1, 'textures/gui/shop/items/primary/bouncyblunderbuss.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/bouncyblunderbuss_2.vprefab'), -- bouncyblunderbuss II
(17, 76, 73, 4700, 1, 'textures/gui/shop/items/primary/bouncyblunderbuss.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/bouncyblunderbuss_3.vprefab'), -- bouncyblunderbuss III
(18, 188, 189, 1800, 1, 'textures/gui/shop/items/primary/spittingmary.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/spittingmary_1.vprefab'), -- spittingmary I
(19, 190, 189, 3900, 1, 'textures/gui/shop/items/primary/spittingmary.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/spittingmary_2.vprefab'), -- spittingmary II
(20, 192, 189, 6900, 1, 'textures/gui/shop/items/primary/spittingmary.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/spittingmary_3.vprefab'), -- spittingmary III
(21, 60, 61, 3700, 1, 'textures/gui/shop/items/primary/bloomyblunderbuss.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/bloomyblunderbuss_1.vprefab'), -- bloomyblunderbuss I
(22, 62, 61, 6600, 1, 'textures/gui/shop/items/primary/bloomyblunderbuss.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/bloomyblunderbuss_2.vprefab'), -- bloomyblunderbuss II
(23, 64, 61, 11000, 1, 'textures/gui/shop/items/primary/bloomyblunderbuss.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/bloomyblunderbuss_3.vprefab'), -- bloomyblunderbuss III
(24, 42, 43, 6000, 1, 'textures/gui/shop/items/primary/blastermaster.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/blastermaster_1.vprefab'), -- blastermaster I
(25, 44, 43, 10000, 1, 'textures/gui/shop/items/primary/blastermaster.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/blastermaster_2.vprefab'), -- blastermaster II
(26, 46, 43, 15000, 1, 'textures/gui/shop/items/primary/blastermaster.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/blastermaster_3.vprefab'), -- blastermaster III
(27, 84, 85, 8700, 1, 'textures/gui/shop/items/primary/deadlyblunderbuss.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/deadlyblunderbuss_1.vprefab'), -- deadlyblunderbuss I
(28, 86, 85, 14000, 1, 'textures/gui/shop/items/primary/deadlyblunderbuss.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/deadlyblunderbuss_2.vprefab'), -- deadlyblunderbuss II
(29, 88, 85, 21000, 1, 'textures/gui/shop/items/primary/deadlyblunderbuss.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/deadlyblunderbuss_3.vprefab'), -- deadlyblunderbuss III
(30, 36, 37, 12000, 1, 'textures/gui/shop/items/primary/blasterexplosivo.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/blasterexplosivo_1.vprefab'), -- blasterexplosivo I
(31, 38, 37, 18000, 1, 'textures/gui/shop/items/primary/blasterexplosivo.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/blasterexplosivo_2.vprefab'), -- blasterexplosivo II
(32, 40, 37, 26000, 1, 'textures/gui/shop/items/primary/blasterexplosivo.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/blasterexplosivo_3.vprefab'), -- blasterexplosivo III
(33, 48, 49, 15000, 1, 'textures/gui/shop/items/primary/blastermastertornado.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/blastermastertornado_1.vprefab'), -- blastermastertornado I
(34, 50, 49, 23000, 1, 'textures/gui/shop/items/primary/blastermastertornado.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/blastermastertornado_2.vprefab'), -- blastermastertornado II
(35, 52, 49, 33000, 1, 'textures/gui/shop/items/primary/blastermastertornado.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/blastermastertornado_3.vprefab'), -- blastermastertornado III
(36, 66, 67, 21000, 1, 'textures/gui/shop/items/primary/bonecrusher.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/bonecrusher_1.vprefab'), -- bonecrusher I
(37, 68, 67, 31000, 1, 'textures/gui/shop/items/primary/bonecrusher.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/bonecrusher_2.vprefab'), -- bonecrusher II
(38, 70, 67, 42000, 1, 'textures/gui/shop/items/primary/bonecrusher.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/bonecrusher_3.vprefab'), -- bonecrusher III
(39, 90, 91, 27000, 1, 'textures/gui/shop/items/primary/drroruzevesspecial.dds', 0, 128, 0, 128, 'prefabs/buggy/primary/drroruzevesspecial_1.vprefab'), -- drroruzevesspecial I
(40, 92, 91, 39000, 1, 'textures/gui/shop/items/primary/drroruzevesspecial.dds', 128, 256, 0, 128, 'prefabs/buggy/primary/drroruzevesspecial_2.vprefab'), -- drroruzevesspecial II
(41, 94, 91, 52000, 1, 'textures/gui/shop/items/primary/drroruzevesspecial.dds', 256, 384, 0, 128, 'prefabs/buggy/primary/drroruzevesspecial_3.vprefab'), -- drroruzevesspecial III
(42, 30, 31, 75, 4, 'textures/gui/shop/items/secondary/repairkit.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/repairkit_1.vprefab'), -- repairkit I
(43, 32, 31, 650, 4, 'textures/gui/shop/items/secondary/repairkit.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/repairkit_2.vprefab'), -- repairkit II
(44, 34, 31, 1900, 4, 'textures/gui/shop/items/secondary/repairkit.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/repairkit_3.vprefab'), -- repairkit III
(45, 168, 169, 490, 4, 'textures/gui/shop/items/secondary/stickybombs.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/stickybombs_1.vprefab'), -- stickybombs I
(46, 156, 169, 1500, 4, 'textures/gui/shop/items/secondary/stickybombs.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/stickybombs_2.vprefab'), -- stickybombs II
(47, 28, 169, 3400, 4, 'textures/gui/shop/items/secondary/stickybombs.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/stickybombs_3.vprefab'), -- stickybombs III
(48, 118, 119, 1200, 4, 'textures/gui/shop/items/secondary/homingmissiles.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/homingmissiles_1.vprefab'), -- homingmissiles I
(49, 120, 119, 2700, 4, 'textures/gui/shop/items/secondary/homingmissiles.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/homingmissiles_2.vprefab'), -- homingmissiles II
(50, 122, 119, 5200, 4, 'textures/gui/shop/items/secondary/homingmissiles.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/homingmissiles_3.vprefab'), -- homingmissiles III
(51, 54, 55, 2600, 4, 'textures/gui/shop/items/secondary/blastwave.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/blastwave_1.vprefab'), -- blastwave I
(52, 56, 55, 5000, 4, 'textures/gui/shop/items/secondary/blastwave.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/blastwave_2.vprefab'), -- blastwave II
(53, 58, 55, 8500, 4, 'textures/gui/shop/items/secondary/blastwave.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/blastwave_3.vprefab'), -- blastwave III
(54, 214, 215, 4400, 4, 'textures/gui/shop/items/secondary/themagnetizer.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/themagnetizer_1.vprefab'), -- themagnetizer I
(55, 216, 215, 7800, 4, 'textures/gui/shop/items/secondary/themagnetizer.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/themagnetizer_2.vprefab'), -- themagnetizer II
(56, 218, 215, 12000, 4, 'textures/gui/shop/items/secondary/themagnetizer.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/themagnetizer_3.vprefab'), -- themagnetizer III
(57, 162, 163, 6700, 4, 'textures/gui/shop/items/secondary/superrepairkit.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/superrepairkit_1.vprefab'), -- superrepairkit I
(58, 164, 163, 11000, 4, 'textures/gui/shop/items/secondary/superrepairkit.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/superrepairkit_2.vprefab'), -- superrepairkit II
(59, 166, 163, 17000, 4, 'textures/gui/shop/items/secondary/superrepairkit.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/superrepairkit_3.vprefab'), -- superrepairkit III
(60, 96, 97, 9300, 4, 'textures/gui/shop/items/secondary/drones.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/drones_1.vprefab'), -- drones I
(61, 98, 97, 15000, 4, 'textures/gui/shop/items/secondary/drones.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/drones_2.vprefab'), -- drones II
(62, 100, 97, 22000, 4, 'textures/gui/shop/items/secondary/drones.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/drones_3.vprefab'), -- drones III
(63, 208, 209, 12000, 4, 'textures/gui/shop/items/secondary/teslagun.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/teslagun_1.vprefab'), -- teslagun I
(64, 210, 209, 19000, 4, 'textures/gui/shop/items/secondary/teslagun.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/teslagun_2.vprefab'), -- teslagun II
(65, 212, 209, 28000, 4, 'textures/gui/shop/items/secondary/teslagun.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/teslagun_3.vprefab'), -- teslagun III
(66, 200, 201, 17000, 4, 'textures/gui/shop/items/secondary/railgun.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/railgun_1.vprefab'), -- railgun I
(67, 202, 201, 25000, 4, 'textures/gui/shop/items/secondary/railgun.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/railgun_2.vprefab'), -- railgun II
(68, 204, 201, 36000, 4, 'textures/gui/shop/items/secondary/railgun.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/railgun_3.vprefab'), -- railgun III
(69, 138, 139, 22000, 4, 'textures/gui/shop/items/secondary/nuke.dds', 0, 128, 0, 128, 'prefabs/buggy/secondary/nuke_1.vprefab'), -- nuke I
(70, 140, 139, 32000, 4, 'textures/gui/shop/items/secondary/nuke.dds', 128, 256, 0, 128, 'prefabs/buggy/secondary/nuke_2.vprefab'), -- nuke II
(71, 142, 139, 45000, 4, 'textures/gui/shop/items/secondary/nuke.dds', 256, 384, 0, 128, 'prefabs/buggy/secondary/nuke_3.vprefab'), -- nuke III
(105, 150, 151, 0, 2, 'textures/gui/shop/items/rams/ramingtonsteel.dds', 0, 128, 0, 128, 'prefabs/buggy/rams/ramingtonsteel_1.vprefab'), -- ramingtonsteel I
(106, 152, 151, 650, 2, 'textures/gui/shop/items/rams/ramingtonsteel.dds', 128, 256, 0, 128, 'prefabs/buggy/rams/ramingtonsteel_2.vprefab'), -- ramingtonsteel II
(107, 154, 151, 1900, 2, 'textures/gui/shop/items/rams/ramingtonsteel.dds', 256, 384, 0, 128, 'prefabs/buggy/rams/ramingtonsteel_3.vprefab'), -- ramingtonsteel III
(108, 110, 111, 790, 2, 'textures/gui/shop/items/rams/grindermaster.dds', 0, 128, 0, 128, 'prefabs/buggy/rams/grindermaster_1.vprefab'), -- grindermaster I
(109, 112, 111, 2100, 2, 'textures/gui/shop/items/rams/grindermaster.dds', 128, 256, 0, 128, 'prefabs/buggy/rams/grindermaster_2.vprefab'), -- grindermaster II
(110, 114, 111, 4300, 2, 'textures/gui/shop/items/rams/grindermaster.dds', 256, 384, 0, 128, 'prefabs/buggy/rams/grindermaster_3.vprefab'), -- grindermaster III
(111, 124, 125, 3800, 2, 'textures/gui/shop/items/rams/lancealot.dds', 0, 128, 0, 128, 'prefabs/buggy/rams/lancealot_1.vprefab'), -- lancealot I
(112, 126, 125, 6800, 2, 'textures/gui/shop/items/rams/lancealot.dds', 128, 256, 0, 128, 'prefabs/buggy/rams/lancealot_2.vprefab'), -- lancealot II
(113, 128, 125, 11000, 2, 'textures/gui/shop/items/rams/lancealot.dds', 256, 384, 0, 128, 'prefabs/buggy/rams/lancealot_3.vprefab'), -- lancealot III
(114, 170, 171, 8400, 2, 'textures/gui/shop/items/rams/spikeddeath.dds', 0, 128, 0, 128, 'prefabs/buggy/rams/spikeddeath_1.vprefab'), -- spikeddeath I
(115, 172, 171, 14000, 2, 'textures/gui/shop/items/rams/spikeddeath.dds', 128, 256, 0, 128, 'prefabs/buggy/rams/spikeddeath_2.vprefab'), -- spikeddeath II
(116, 174, 171, 20000, 2, 'textures/gui/shop/items/rams/spikeddeath.dds', 256, 384, 0, 128, 'prefabs/buggy/rams/spikeddeath_3.vprefab'), -- spikeddeath III
(117, 144, 145, 15000, 2, 'textures/gui/shop/items/rams/ramadam.dds', 0, 128, 0, 128, 'prefabs/buggy/rams/ramadam_1.vprefab'), -- ramadam I
(118, 146, 145, 24000, 2, 'textures/gui/shop/items/rams/ramadam.dds', 128, 256, 0, 128, 'prefabs/buggy/rams/ramadam_2.vprefab'), -- ramadam II
(119, 148, 145, 34000, 2, 'textures/gui/shop/items/rams/ramadam.dds', 256, 384, 0, 128, 'prefabs/buggy/rams/ramadam_3.vprefab'); -- ramadam III
