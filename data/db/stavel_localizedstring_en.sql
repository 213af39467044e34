-- English texts (language 2) of all string ids.
-- Texts are written for this game. char(10) starts a new line; only texts
-- meant to stand on several lines use it (subtitles, the disclaimer of the
-- credits, the two-line label of torvalen sharing); word-wrapped texts (shop,
-- help, loading tips, shopkeeper) have none. Ids without a name have the
-- neutral text "-", except the credits section titles 524 to 535.
-- Id 0 is the "no text" id and has no row.
INSERT INTO stavel_localizedstring (language_id, stringIdentifier_id, localizedString) VALUES
(2, 1, 'Single Player'), -- MainMenu_StartSingleplayer
(2, 2, 'Quit'), -- MainMenu_Quit
(2, 3, 'Continue'), -- MainMenu_Continue
(2, 4, 'Multiplayer'), -- MainMenu_StartMultiplayer
(2, 5, 'Level Complete!'), -- LevelCompleteScreen_LevelComplete
(2, 6, 'Time'), -- LevelCompleteScreen_TimeSpent
(2, 7, 'Enemies defeated'), -- LevelCompleteScreen_EnemiesDefeated
(2, 8, 'Coins collected'), -- LevelCompleteScreen_CoinsCollected
(2, 9, 'Score'), -- LevelCompleteScreen_Score
(2, 10, 'Overall Rating'), -- LevelCompleteScreen_OverallRating
(2, 11, 'Scrap Metal'), -- LevelCompleteScreen_Rating1
(2, 12, 'Learner Driver'), -- LevelCompleteScreen_Rating2
(2, 13, 'Road Warrior'), -- LevelCompleteScreen_Rating3
(2, 14, 'Buggy Ace'), -- LevelCompleteScreen_Rating4
(2, 15, 'Torvalen Legend'), -- LevelCompleteScreen_Rating5
(2, 16, 'Back'), -- Common_Back
(2, 17, 'Player 1'), -- Common_Player1
(2, 18, 'Player 2'), -- Common_Player2
(2, 19, 'To the garage'), -- ShopLobby_ToShop
(2, 20, 'Choose the next level'), -- ShopLobby_ToMap
(2, 21, 'Back to the main menu'), -- ShopLobby_ToMenu
(2, 22, 'Resume'), -- InGameMenu_Resume
(2, 23, 'Back to the Shop'), -- InGameMenu_BackToShop
(2, 24, 'Restart Level'), -- InGameMenu_RestartLevel
(2, 25, 'Main Menu'), -- InGameMenu_BackToMainMenu
(2, 26, 'Game Over'), -- Common_GameOver
(2, 27, 'Buy'), -- Shop_Buy
(2, 28, 'Sticky Bombs III'), -- Inventory_Weapons_StickybombsIII_Name
(2, 29, '-'), -- reserved
(2, 30, 'Repair Kit I'), -- Inventory_Weapons_RepairKitI_Name
(2, 31, 'Patches up your buggy on the go. Needs time to recharge after each use.'), -- Inventory_Weapons_RepairKit_Description
(2, 32, 'Repair Kit II'), -- Inventory_Weapons_RepairKitII_Name
(2, 33, '-'), -- reserved
(2, 34, 'Repair Kit III'), -- Inventory_Weapons_RepairKitIII_Name
(2, 35, '-'), -- reserved
(2, 36, 'Blaster Explosivo I'), -- Inventory_Weapons_BlasterExplosivoI_Name
(2, 37, 'Fires slow shells that explode on impact and hurt everything nearby.'), -- Inventory_Weapons_BlasterExplosivo_Description
(2, 38, 'Blaster Explosivo II'), -- Inventory_Weapons_BlasterExplosivoII_Name
(2, 39, '-'), -- reserved
(2, 40, 'Blaster Explosivo III'), -- Inventory_Weapons_BlasterExplosivoIII_Name
(2, 41, '-'), -- reserved
(2, 42, 'Blastermaster I'), -- Inventory_Weapons_BlastermasterI_Name
(2, 43, 'A rapid-fire blaster with a slight spread. Keeps the road clear.'), -- Inventory_Weapons_Blastermaster_Description
(2, 44, 'Blastermaster II'), -- Inventory_Weapons_BlastermasterII_Name
(2, 45, '-'), -- reserved
(2, 46, 'Blastermaster III'), -- Inventory_Weapons_BlastermasterIII_Name
(2, 47, '-'), -- reserved
(2, 48, 'Blastermaster Tornado I'), -- Inventory_Weapons_BlastermastertornadoI_Name
(2, 49, 'The Blastermaster with a spinning barrel: more bolts, a wider fan and no mercy.'), -- Inventory_Weapons_Blastermastertornado_Description
(2, 50, 'Blastermaster Tornado II'), -- Inventory_Weapons_BlastermastertornadoII_Name
(2, 51, '-'), -- reserved
(2, 52, 'Blastermaster Tornado III'), -- Inventory_Weapons_BlastermastertornadoIII_Name
(2, 53, '-'), -- reserved
(2, 54, 'Blast Wave I'), -- Inventory_Weapons_BlastwaveI_Name
(2, 55, 'Releases a ring of force that hits every enemy around you.'), -- Inventory_Weapons_Blastwave_Description
(2, 56, 'Blast Wave II'), -- Inventory_Weapons_BlastwaveII_Name
(2, 57, '-'), -- reserved
(2, 58, 'Blast Wave III'), -- Inventory_Weapons_BlastwaveIII_Name
(2, 59, '-'), -- reserved
(2, 60, 'Bloomy Blunderbuss I'), -- Inventory_Weapons_BloomyBlunderbussI_Name
(2, 61, 'Spreads a blossom of pellets. Hard to miss and lovely to look at.'), -- Inventory_Weapons_BloomyBlunderbuss_Description
(2, 62, 'Bloomy Blunderbuss II'), -- Inventory_Weapons_BloomyBlunderbussII_Name
(2, 63, '-'), -- reserved
(2, 64, 'Bloomy Blunderbuss III'), -- Inventory_Weapons_BloomyBlunderbussIII_Name
(2, 65, '-'), -- reserved
(2, 66, 'Bone Crusher I'), -- Inventory_Weapons_BoneCrusherI_Name
(2, 67, 'Heavy slugs that knock enemies right off the road.'), -- Inventory_Weapons_BoneCrusher_Description
(2, 68, 'Bone Crusher II'), -- Inventory_Weapons_BoneCrusherII_Name
(2, 69, '-'), -- reserved
(2, 70, 'Bone Crusher III'), -- Inventory_Weapons_BoneCrusherIII_Name
(2, 71, '-'), -- reserved
(2, 72, 'Bouncy Blunderbuss I'), -- Inventory_Weapons_BouncyBlunderbussI_Name
(2, 73, 'Its pellets bounce off walls and ground, so they find enemies behind cover.'), -- Inventory_Weapons_BouncyBlunderbuss_Description
(2, 74, 'Bouncy Blunderbuss II'), -- Inventory_Weapons_BouncyBlunderbussII_Name
(2, 75, '-'), -- reserved
(2, 76, 'Bouncy Blunderbuss III'), -- Inventory_Weapons_BouncyBlunderbussIII_Name
(2, 77, '-'), -- reserved
(2, 78, '-'), -- reserved
(2, 79, '-'), -- reserved
(2, 80, '-'), -- reserved
(2, 81, '-'), -- reserved
(2, 82, '-'), -- reserved
(2, 83, '-'), -- reserved
(2, 84, 'Deadly Blunderbuss I'), -- Inventory_Weapons_DeadlyBlunderbussI_Name
(2, 85, 'A short, brutal blast of shot. Get close and let it roar.'), -- Inventory_Weapons_DeadlyBlunderbuss_Description
(2, 86, 'Deadly Blunderbuss II'), -- Inventory_Weapons_DeadlyBlunderbussII_Name
(2, 87, '-'), -- reserved
(2, 88, 'Deadly Blunderbuss III'), -- Inventory_Weapons_DeadlyBlunderbussIII_Name
(2, 89, '-'), -- reserved
(2, 90, 'Dr. Zeve''s Special I'), -- Inventory_Weapons_Dr_RoruZevesSpecialI_Name
(2, 91, 'Dr. Roru Zeve''s own prototype. Nobody knows exactly what it fires, but it works.'), -- Inventory_Weapons_Dr_RoruZevesSpecial_Description
(2, 92, 'Dr. Zeve''s Special II'), -- Inventory_Weapons_Dr_RoruZevesSpecialII_Name
(2, 93, '-'), -- reserved
(2, 94, 'Dr. Zeve''s Special III'), -- Inventory_Weapons_Dr_RoruZevesSpecialIII_Name
(2, 95, '-'), -- reserved
(2, 96, 'Drones I'), -- Inventory_Weapons_DronesI_Name
(2, 97, 'Launches small drones that circle your buggy and shoot at enemies on their own.'), -- Inventory_Weapons_Drones_Description
(2, 98, 'Drones II'), -- Inventory_Weapons_DronesII_Name
(2, 99, '-'), -- reserved
(2, 100, 'Drones III'), -- Inventory_Weapons_DronesIII_Name
(2, 101, '-'), -- reserved
(2, 102, '-'), -- reserved
(2, 103, '-'), -- reserved
(2, 104, '-'), -- reserved
(2, 105, '-'), -- reserved
(2, 106, '-'), -- reserved
(2, 107, '-'), -- reserved
(2, 108, 'Fat Buggy'), -- Inventory_BuggyUpgrades_FatBuggy_Name
(2, 109, 'Heavy armour on big wheels. Slow, but hard to stop.'), -- Inventory_BuggyUpgrades_FatBuggy_Description
(2, 110, 'Grindermaster I'), -- Inventory_Rams_GrindermasterI_Name
(2, 111, 'Spinning grinders on the bumper shred anything you drive into.'), -- Inventory_Rams_Grindermaster_Description
(2, 112, 'Grindermaster II'), -- Inventory_Rams_GrindermasterII_Name
(2, 113, '-'), -- reserved
(2, 114, 'Grindermaster III'), -- Inventory_Rams_GrindermasterIII_Name
(2, 115, '-'), -- reserved
(2, 116, 'Hasty Buggy'), -- Inventory_BuggyUpgrades_HastyBuggy_Name
(2, 117, 'Light and quick off the line. Does not like being hit.'), -- Inventory_BuggyUpgrades_HastyBuggy_Description
(2, 118, 'Homing Missiles I'), -- Inventory_Weapons_HomingMissilesI_Name
(2, 119, 'Missiles that lock on to the nearest enemy and follow it round every bend.'), -- Inventory_Weapons_HomingMissiles_Description
(2, 120, 'Homing Missiles II'), -- Inventory_Weapons_HomingMissilesII_Name
(2, 121, '-'), -- reserved
(2, 122, 'Homing Missiles III'), -- Inventory_Weapons_HomingMissilesIII_Name
(2, 123, '-'), -- reserved
(2, 124, 'Lance-a-Lot I'), -- Inventory_Rams_Lance_A_LotI_Name
(2, 125, 'A long lance that skewers enemies before they reach your bumper.'), -- Inventory_Rams_Lance_A_Lot_Description
(2, 126, 'Lance-a-Lot II'), -- Inventory_Rams_Lance_A_LotII_Name
(2, 127, '-'), -- reserved
(2, 128, 'Lance-a-Lot III'), -- Inventory_Rams_Lance_A_LotIII_Name
(2, 129, '-'), -- reserved
(2, 130, 'Massive Buggy'), -- Inventory_BuggyUpgrades_MassiveBuggy_Name
(2, 131, 'A fortress on wheels that shrugs off most hits.'), -- Inventory_BuggyUpgrades_MassiveBuggy_Description
(2, 132, '-'), -- reserved
(2, 133, '-'), -- reserved
(2, 134, '-'), -- reserved
(2, 135, '-'), -- reserved
(2, 136, '-'), -- reserved
(2, 137, '-'), -- reserved
(2, 138, 'Nuke I'), -- Inventory_Weapons_NukeI_Name
(2, 139, 'Wipes out every enemy in sight. Takes ages to recharge.'), -- Inventory_Weapons_Nuke_Description
(2, 140, 'Nuke II'), -- Inventory_Weapons_NukeII_Name
(2, 141, '-'), -- reserved
(2, 142, 'Nuke III'), -- Inventory_Weapons_NukeIII_Name
(2, 143, '-'), -- reserved
(2, 144, 'Ram-a-Dam I'), -- Inventory_Rams_Ram_a_DamI_Name
(2, 145, 'Strong enough to break a dam. Enemies are no problem at all.'), -- Inventory_Rams_Ram_a_Dam_Description
(2, 146, 'Ram-a-Dam II'), -- Inventory_Rams_Ram_a_DamII_Name
(2, 147, '-'), -- reserved
(2, 148, 'Ram-a-Dam III'), -- Inventory_Rams_Ram_a_DamIII_Name
(2, 149, '-'), -- reserved
(2, 150, 'Ramington Steel I'), -- Inventory_Rams_RamingtonSteelI_Name
(2, 151, 'A plain steel ram. Solid, simple and always there for you.'), -- Inventory_Rams_RamingtonSteel_Description
(2, 152, 'Ramington Steel II'), -- Inventory_Rams_RamingtonSteelII_Name
(2, 153, '-'), -- reserved
(2, 154, 'Ramington Steel III'), -- Inventory_Rams_RamingtonSteelIII_Name
(2, 155, '-'), -- reserved
(2, 156, 'Sticky Bombs II'), -- Inventory_Weapons_StickybombsII_Name
(2, 157, '-'), -- reserved
(2, 158, 'Rusty Buggy'), -- Inventory_BuggyUpgrades_RustyBuggy_Name
(2, 159, 'Your first buggy. Rusty, loud and held together by hope.'), -- Inventory_BuggyUpgrades_RustyBuggy_Description
(2, 160, 'Serious Buggy'), -- Inventory_BuggyUpgrades_SeriousBuggy_Name
(2, 161, 'No more fun and games: fast, armoured and very serious.'), -- Inventory_BuggyUpgrades_SeriousBuggy_Description
(2, 162, 'Super Repair Kit I'), -- Inventory_Weapons_SuperRepairkitI_Name
(2, 163, 'Repairs a big chunk of damage at once and recharges faster than the small kit.'), -- Inventory_Weapons_SuperRepairkit_Description
(2, 164, 'Super Repair Kit II'), -- Inventory_Weapons_SuperRepairkitII_Name
(2, 165, '-'), -- reserved
(2, 166, 'Super Repair Kit III'), -- Inventory_Weapons_SuperRepairkitIII_Name
(2, 167, '-'), -- reserved
(2, 168, 'Sticky Bombs I'), -- Inventory_Weapons_StickybombsI_Name
(2, 169, 'Drops bombs that stick to whatever they touch and go off a moment later. Ideal against pursuers.'), -- Inventory_Weapons_Stickybombs_Description
(2, 170, 'Spiked Death I'), -- Inventory_Rams_SpikedDeathI_Name
(2, 171, 'A ram full of spikes. Ramming never hurt so much, for the others at least.'), -- Inventory_Rams_SpikedDeath_Description
(2, 172, 'Spiked Death II'), -- Inventory_Rams_SpikedDeathII_Name
(2, 173, '-'), -- reserved
(2, 174, 'Spiked Death III'), -- Inventory_Rams_SpikedDeathIII_Name
(2, 175, '-'), -- reserved
(2, 176, 'Spitting Eve I'), -- Inventory_Weapons_SpittingEveI_Name
(2, 177, 'A faithful little gun that spits a steady stream of bolts. Every driver starts with one.'), -- Inventory_Weapons_SpittingEve_Description
(2, 178, 'Spitting Eve II'), -- Inventory_Weapons_SpittingEveII_Name
(2, 179, '-'), -- reserved
(2, 180, 'Spitting Eve III'), -- Inventory_Weapons_SpittingEveIII_Name
(2, 181, '-'), -- reserved
(2, 182, 'Spitting Lizzie I'), -- Inventory_Weapons_SpittingLizzieI_Name
(2, 183, 'Eve''s quicker sister: spits twice as often, but each bolt stings a little less.'), -- Inventory_Weapons_SpittingLizzie_Description
(2, 184, 'Spitting Lizzie II'), -- Inventory_Weapons_SpittingLizzieII_Name
(2, 185, '-'), -- reserved
(2, 186, 'Spitting Lizzie III'), -- Inventory_Weapons_SpittingLizzieIII_Name
(2, 187, '-'), -- reserved
(2, 188, 'Spitting Mary I'), -- Inventory_Weapons_SpittingMaryI_Name
(2, 189, 'The eldest of the sisters spits hot bolts in pairs.'), -- Inventory_Weapons_SpittingMary_Description
(2, 190, 'Spitting Mary II'), -- Inventory_Weapons_SpittingMaryII_Name
(2, 191, '-'), -- reserved
(2, 192, 'Spitting Mary III'), -- Inventory_Weapons_SpittingMaryIII_Name
(2, 193, '-'), -- reserved
(2, 194, '-'), -- reserved
(2, 195, '-'), -- reserved
(2, 196, '-'), -- reserved
(2, 197, '-'), -- reserved
(2, 198, '-'), -- reserved
(2, 199, '-'), -- reserved
(2, 200, 'Railgun I'), -- Inventory_Weapons_RailgunI_Name
(2, 201, 'Fires a beam straight ahead that pierces everything in its path.'), -- Inventory_Weapons_Railgun_Description
(2, 202, 'Railgun II'), -- Inventory_Weapons_RailgunII_Name
(2, 203, '-'), -- reserved
(2, 204, 'Railgun III'), -- Inventory_Weapons_RailgunIII_Name
(2, 205, '-'), -- reserved
(2, 206, 'Swift Buggy'), -- Inventory_BuggyUpgrades_SwiftBuggy_Name
(2, 207, 'Fast, nimble and still tough enough for a scrap.'), -- Inventory_BuggyUpgrades_SwiftBuggy_Description
(2, 208, 'Tesla Gun I'), -- Inventory_Weapons_TeslaGunI_Name
(2, 209, 'Lightning jumps from your buggy to the nearest enemies and keeps them buzzing.'), -- Inventory_Weapons_TeslaGun_Description
(2, 210, 'Tesla Gun II'), -- Inventory_Weapons_TeslaGunII_Name
(2, 211, '-'), -- reserved
(2, 212, 'Tesla Gun III'), -- Inventory_Weapons_TeslaGunIII_Name
(2, 213, '-'), -- reserved
(2, 214, 'The Magnetizer I'), -- Inventory_Weapons_TheMagnetizerI_Name
(2, 215, 'Pushes enemies away or pulls them in, whichever suits you better.'), -- Inventory_Weapons_TheMagnetizer_Description
(2, 216, 'The Magnetizer II'), -- Inventory_Weapons_TheMagnetizerII_Name
(2, 217, '-'), -- reserved
(2, 218, 'The Magnetizer III'), -- Inventory_Weapons_TheMagnetizerIII_Name
(2, 219, '-'), -- reserved
(2, 220, 'Trusty Buggy'), -- Inventory_BuggyUpgrades_TrustyBuggy_Name
(2, 221, 'A little sturdier, and it never lets you down.'), -- Inventory_BuggyUpgrades_TrustyBuggy_Description
(2, 222, 'Uber Buggy'), -- Inventory_BuggyUpgrades_UberBuggy_Name
(2, 223, 'The best buggy money can buy. Fast, tough and shiny.'), -- Inventory_BuggyUpgrades_UberBuggy_Description
(2, 224, '-'), -- reserved
(2, 225, '-'), -- reserved
(2, 226, '-'), -- reserved
(2, 227, '-'), -- reserved
(2, 228, '-'), -- reserved
(2, 229, '-'), -- reserved
(2, 230, '-'), -- reserved
(2, 231, '-'), -- reserved
(2, 232, '-'), -- reserved
(2, 233, '-'), -- reserved
(2, 234, '-'), -- reserved
(2, 235, '-'), -- reserved
(2, 236, 'Local'), -- MultiplayerMenu_MenuItem_Local
(2, 237, 'LAN'), -- MultiplayerMenu_MenuItem_LAN
(2, 238, 'Internet'), -- MultiplayerMenu_MenuItem_Internet
(2, 239, 'Create Game'), -- MultiplayerMenu_Lobby_CreateServer
(2, 240, 'Join Game'), -- MultiplayerMenu_Lobby_JoinServer
(2, 241, 'Refresh'), -- MultiplayerMenu_Lobby_Refresh
(2, 242, 'Game Name'), -- MultiplayerMenu_Lobby_ServerName
(2, 243, 'Password'), -- MultiplayerMenu_Lobby_Password
(2, 244, 'Ping'), -- MultiplayerMenu_Lobby_Ping
(2, 245, 'Language'), -- MultiplayerMenu_Lobby_Language
(2, 246, 'Level'), -- MultiplayerMenu_Lobby_Level
(2, 247, 'Locked'), -- MultiplayerMenu_Lobby_Secured
(2, 248, '-'), -- reserved
(2, 249, 'Easy'), -- Common_Difficulty_Easy
(2, 250, 'Normal'), -- Common_Difficulty_Normal
(2, 251, 'Hard'), -- Common_Difficulty_Hard
(2, 252, 'Difficulty'), -- Common_Difficulty
(2, 253, 'Open Games'), -- MultiplayerMenu_Lobby_RunningServers
(2, 254, 'German'), -- Common_Language_German
(2, 255, 'English'), -- Common_Language_English
(2, 256, 'Enter Password'), -- MultiplayerMenu_Lobby_PasswordTitle
(2, 257, 'Give it some gas to get going!'), -- Tutorial_Accelerate
(2, 258, 'Brake or back up when the road gets tight.'), -- Tutorial_Brake
(2, 259, 'Press fire to blast whatever gets in your way!'), -- Tutorial_Fire
(2, 260, 'This glowing stuff is torvalen. Your buggy runs on it!'), -- Tutorial_Torvalen
(2, 261, 'Torvalen drains away while you drive.'), -- Tutorial_Torvalen2
(2, 262, 'When your torvalen runs out, your buggy is done for.'), -- Tutorial_Torvalen3
(2, 263, 'Defeated enemies and checkpoints give you torvalen.'), -- Tutorial_Torvalen4
(2, 264, 'Keep an eye on your torvalen gauge!'), -- Tutorial_Torvalen5
(2, 265, 'Hits and crashes damage your buggy.'), -- Tutorial_Health1
(2, 266, 'A wellness drink repairs it. Grab one!'), -- Tutorial_Health2
(2, 267, 'Collect gold. Enemies drop it too!'), -- Tutorial_Gold1
(2, 268, 'Spend your gold in the shop between levels.'), -- Tutorial_Gold2
(2, 269, 'Checkpoint!'), -- InGame_Checkpoint
(2, 270, 'Waiting for the other player...'), -- MultiplayerMenu_Lobby_Waiting
(2, 271, 'Choose a level'), -- MultiplayerMenu_Lobby_ChooseLevel
(2, 272, 'Ready'), -- MultiplayerMenu_Lobby_Ready
(2, 273, 'Dry Riverbed'), -- Levels_Act1
(2, 274, 'Castle Clank'), -- Levels_Act2
(2, 275, 'The Deep Spa'), -- Levels_Act3
(2, 276, 'First Gear'), -- Levels_Riverbed01
(2, 277, 'Pebble Run'), -- Levels_Riverbed02
(2, 278, 'Mudflats'), -- Levels_Riverbed03
(2, 279, 'Old Mill Bend'), -- Levels_Riverbed04
(2, 280, 'Reed Maze'), -- Levels_Riverbed05
(2, 281, 'Dry Falls'), -- Levels_Riverbed06
(2, 282, 'Pipeline Valley'), -- Levels_Riverbed07
(2, 283, 'Rust Bridge'), -- Levels_Riverbed08
(2, 284, 'Pumping Station'), -- Levels_Riverbed09
(2, 285, 'The Last Puddle'), -- Levels_Riverbed10
(2, 286, 'Down the Drain'), -- Levels_Underground01
(2, 287, 'Sewer Sprint'), -- Levels_Underground02
(2, 288, 'Crystal Caves'), -- Levels_Underground03
(2, 289, 'Torvalen Mine'), -- Levels_Underground04
(2, 290, 'Pipeworks'), -- Levels_Underground05
(2, 291, 'Steam Vents'), -- Levels_Underground06
(2, 292, 'Flooded Tunnels'), -- Levels_Underground07
(2, 293, 'The Great Pump'), -- Levels_Underground08
(2, 294, 'Boiler Room'), -- Levels_Underground09
(2, 295, 'Spa of Doom'), -- Levels_Underground10
(2, 296, 'Castle Gate'), -- Levels_Castle01
(2, 297, 'Moat Mayhem'), -- Levels_Castle02
(2, 298, 'Towel Towers'), -- Levels_Castle03
(2, 299, 'Steam Garden'), -- Levels_Castle04
(2, 300, 'Hall of Mirrors'), -- Levels_Castle05
(2, 301, 'Sauna Stairs'), -- Levels_Castle06
(2, 302, 'Bubble Bath Bastion'), -- Levels_Castle07
(2, 303, 'Armoury Rush'), -- Levels_Castle08
(2, 304, 'Rooftop Run'), -- Levels_Castle09
(2, 305, 'Throne Road'), -- Levels_Castle10
(2, 306, 'The Mantis'), -- Levels_Boss_Mantis
(2, 307, 'The Wellness Train'), -- Levels_Boss_Wellnesstrain
(2, 308, 'The Metal Count'), -- Levels_Boss_MetalCount
(2, 309, 'Not Ready'), -- MultiplayerMenu_Lobby_NotReady
(2, 310, 'Start'), -- MultiplayerMenu_Lobby_StartGame
(2, 311, 'Level'), -- Common_Level
(2, 312, 'Play'), -- WorldMap_PlayLevel
(2, 313, 'Upgrade'), -- Shop_Upgrade
(2, 314, 'Fully upgraded'), -- Shop_FullyUpgraded
(2, 315, 'Can''t afford'), -- Shop_NotEnoughGold
(2, 316, 'Load Game'), -- Common_LoadGame
(2, 317, 'New Game'), -- Common_NewProfile
(2, 318, 'The Racing Tub'), -- CutsceneName_Racingtub
(2, 319, 'Free Play'), -- MainMenu_Freeplay
(2, 320, 'Story'), -- MainMenu_Story
(2, 321, 'Boss'), -- Common_Boss
(2, 322, 'Intro'), -- CutsceneName_intro
(2, 323, 'Accelerate'), -- Input_Accelerate
(2, 324, 'Brake / Reverse'), -- Input_Brake
(2, 325, 'Steer'), -- Input_Steering
(2, 326, 'Fire primary weapon'), -- Input_FirePrimary
(2, 327, 'Boost'), -- Input_Boost
(2, 328, 'Fire secondary weapon'), -- Input_FireSecondary
(2, 329, 'Switch Player'), -- Common_SwitchPlayer
(2, 330, 'Sell'), -- Shop_Sell
(2, 331, 'Undo Changes'), -- Shop_RevertBuggy
(2, 332, 'Options'), -- Options_Options
(2, 333, 'Resolution'), -- Options_Resolution
(2, 334, 'Controls'), -- Options_Controls
(2, 335, 'Credits'), -- Credits_Credits
(2, 336, 'Thank you for playing!'), -- Credits_ThanksForPlaying
(2, 337, 'A game by Brindlemoor'), -- Credits_Brindlemoor
(2, 338, 'Project Management'), -- Credits_ProjectManagement
(2, 339, 'Programming'), -- Credits_Coding
(2, 340, 'Additional Programming'), -- Credits_AdditionalCoding
(2, 341, 'Game Design'), -- Credits_Gamedesign
(2, 342, 'Content Creation'), -- Credits_ContentCreation
(2, 343, 'Art Direction'), -- Credits_ArtDirection
(2, 344, 'Producer'), -- Credits_Producer
(2, 345, 'Music'), -- Credits_Music
(2, 346, 'Sound Design'), -- Credits_Sounddesign
(2, 347, 'Testing'), -- Credits_Tester
(2, 348, 'Special Thanks'), -- Credits_SpecialThanks
(2, 349, 'To be continued...'), -- Credits_ToBeContinued
(2, 350, 'All characters and events in this game are fictitious.' || char(10) || 'No buggies were harmed in the making of this game.'), -- Credits_Disclaimer
(2, 351, 'Highscores'), -- Highscore_Heading
(2, 352, 'Rank'), -- Highscore_Rank
(2, 353, 'Name'), -- Highscore_Name
(2, 354, 'Friends only'), -- Highscore_OnlyFriends
(2, 355, 'My Score'), -- Highscore_MyScore
(2, 356, 'Page'), -- Highscore_Pagination
(2, 357, 'Torvalen is the glowing resource that keeps your buggy alive. It drains away while you drive, and suckers steal it when you get too close. When it runs out, your buggy is finished. Defeat enemies, pass checkpoints and pick up torvalen to refill it. In a two-player game you can share your torvalen with your partner.'), -- Help_Torvalen
(2, 358, 'Share' || char(10) || 'torvalen'), -- Input_ShareTorvalen
(2, 359, 'Dr. Zeve: Behold, my Count: the Racing Tub!' || char(10) || 'Hot water, bubbles and four hundred horsepower.'), -- Cutscene_PresentingRacingtub
(2, 360, 'Count: Splendid. And where are my fresh towels?'), -- Cutscene_FreshTowels
(2, 361, 'Count: My plan is simple. I take all the water' || char(10) || 'and all the torvalen, and the valley gets nothing.'), -- Cutscene_Plan
(2, 362, 'Count: A spa like mine needs water. Lots of water.'), -- Cutscene_NeedWater
(2, 363, 'Torvalen keeps your buggy alive. It drains away while you drive, so keep collecting it!'), -- Loadingscreen_Torvalen
(2, 364, 'Hold the fire button and your primary weapon keeps on shooting.'), -- Loadingscreen_Autofire
(2, 365, 'Boost gives you a short dash. Let it recharge, and use it to ram enemies at full speed.'), -- Loadingscreen_DashBoost
(2, 366, 'Wellness drinks repair your buggy. Grab one whenever you are hurt.'), -- Loadingscreen_Wellnessdrink
(2, 367, 'Defeated enemies drop gold and torvalen. The more you defeat, the better your rating.'), -- Loadingscreen_Enemies
(2, 368, 'Suckers drain torvalen from nearby buggies. Destroy them and they give it all back.'), -- Loadingscreen_Sucker
(2, 369, 'Dr. Zeve: Invention number 87: the Mantis.' || char(10) || 'Six steel legs, two saws, no manners.'), -- Cutscene_Invention87
(2, 370, 'Dr. Zeve: Invention number 106: the Wellness Train.' || char(10) || 'Sauna, massage and a cannon in every carriage.'), -- Cutscene_Invention106
(2, 371, 'Tonight on Count TV...'), -- Cutscene_Tonight
(2, 372, '...exclusive and live from Castle Clank!'), -- Cutscene_Exclusive
(2, 373, 'Dr. Roru Zeve presents his latest inventions!'), -- Cutscene_PresentingInventions
(2, 374, 'Spa Closed'), -- Achievement_EasyTitle
(2, 375, 'Finish the story on any difficulty.'), -- Achievement_Easy
(2, 376, 'Hot Water'), -- Achievement_NormalTitle
(2, 377, 'Finish the story on Normal or Hard.'), -- Achievement_Normal
(2, 378, 'Boiling Point'), -- Achievement_HardTitle
(2, 379, 'Finish the story on Hard.'), -- Achievement_Hard
(2, 380, 'Bug Spray'), -- Achievement_Boss1Title
(2, 381, 'Defeat the Mantis.'), -- Achievement_Boss1
(2, 382, 'End of the Line'), -- Achievement_Boss2Title
(2, 383, 'Defeat the Wellness Train.'), -- Achievement_Boss2
(2, 384, 'Count Down'), -- Achievement_Boss3Title
(2, 385, 'Defeat the Metal Count.'), -- Achievement_Boss3
(2, 386, 'Better Together'), -- Achievement_CoopTitle
(2, 387, 'Finish the story with a second player.'), -- Achievement_Coop
(2, 388, 'Unarmed'), -- Achievement_NoPrimaryTitle
(2, 389, 'Finish a level without a primary weapon.'), -- Achievement_NoPrimary
(2, 390, 'Running on Fumes'), -- Achievement_NoTorvalenTitle
(2, 391, 'Finish a level with your torvalen used up.'), -- Achievement_NoTorvalen
(2, 392, 'My Precious'), -- Achievement_MyPreciousTitle
(2, 393, 'Collect every coin in a level.'), -- Achievement_MyPrecious
(2, 394, 'King of the Air'), -- Achievement_KingOfTheAirTitle
(2, 395, 'Shoot down a blimp.'), -- Achievement_KingOfTheAir
(2, 396, 'Clean Sweep'), -- Achievement_AllEnemiesTitle
(2, 397, 'Defeat every enemy in a level.'), -- Achievement_AllEnemies
(2, 398, 'A Friend in Need'), -- Achievement_HelpedAFriendTitle
(2, 399, 'Share torvalen with your partner when they run low.'), -- Achievement_HelpedAFriend
(2, 400, 'Untouchable'), -- Achievement_NoDeathTitle
(2, 401, 'Finish the story without losing a buggy.'), -- Achievement_NoDeath
(2, 402, 'Beginner''s Luck'), -- Achievement_BeginnerTitle
(2, 403, 'Lose your buggy before the second checkpoint.'), -- Achievement_Beginner
(2, 404, 'Top of the Range'), -- Achievement_BuggyupgradeTitle
(2, 405, 'Buy the Uber Buggy.'), -- Achievement_Buggyupgrade
(2, 406, '-'), -- reserved
(2, 407, 'Off the Beaten Track'), -- Achievement_OffTrackTitle
(2, 408, 'Fall off the track more than ten times.'), -- Achievement_OffTrack
(2, 409, 'Like a Boss'), -- Achievement_LikeABossTitle
(2, 410, 'Earn a gold trophy in every level.'), -- Achievement_LikeABoss
(2, 411, 'Scrap Collector'), -- Achievement_ManyEnemiesTitle
(2, 412, 'Defeat more than 1000 enemies.'), -- Achievement_ManyEnemies
(2, 413, 'Multi Kill'), -- Achievement_MultiKillTitle
(2, 414, 'Defeat 4 enemies within half a second.'), -- Achievement_MultiKill
(2, 415, 'Ultra Kill'), -- Achievement_UltraKillTitle
(2, 416, 'Defeat 6 enemies within half a second.'), -- Achievement_UltraKill
(2, 417, 'Monster Kill'), -- Achievement_MonsterKillTitle
(2, 418, 'Defeat 8 enemies within half a second.'), -- Achievement_MonsterKill
(2, 419, 'Paused by'), -- InGameMenu_PausedBy
(2, 420, 'Primary'), -- Shop_CategoryPrimary
(2, 421, 'Secondary'), -- Shop_CategorySecondary
(2, 422, 'Buggies'), -- Shop_CategoryBuggy
(2, 423, 'Rams'), -- Shop_CategoryRams
(2, 424, 'Change category'), -- Shop_ChangeCategory
(2, 425, 'Chat with Vever'), -- ShopLobby_Bistro
(2, 426, 'Mantis: Click, clack! Fresh buggies for my saws!'), -- BossBragMantis_Intro
(2, 427, 'Mantis: My legs... my lovely legs... clack.'), -- BossBragMantis_Death
(2, 428, 'Wellness Train: All aboard! Next stop: the scrapyard!'), -- BossBragTrain_Intro
(2, 429, 'Wellness Train: Derailed...' || char(10) || 'and the sauna was still warm...'), -- BossBragTrain_Death
(2, 430, 'Metal Count: You dare to disturb my bath?' || char(10) || 'You will rust!'), -- BossBragCount_Intro
(2, 431, 'Metal Count: My spa... my water... my towels...'), -- BossBragCount_Death
(2, 432, 'A second player wants to join. Let them in?'), -- Message_SingleplayerJoin
(2, 433, 'Yes'), -- Common_Yes
(2, 434, 'No'), -- Common_No
(2, 435, 'Torvalen left'), -- LevelCompleteScreen_TorvalenLeft
(2, 436, 'Secrets found'), -- LevelCompleteScreen_SecretsFound
(2, 437, 'Current highscore'), -- LevelCompleteScreen_CurrentHighscore
(2, 438, 'Got it'), -- Shop_MessageConfirm
(2, 439, 'Tip: your torvalen drains away all the time. Defeat enemies and pass checkpoints to refill it before it runs out.'), -- HelpInGame_Torvalen
(2, 440, 'Controls'), -- Help_Title
(2, 441, 'Race through the level, blast the Count''s machines and reach the finish. Defeated enemies and checkpoints give you gold and torvalen. Between levels, spend your gold in Vever''s garage on better buggies, weapons and rams, then pick the next level on the map. A second player can join in at any time.'), -- Help_HowTo
(2, 442, 'Welcome to my garage, stranger! I''m Vever. The Count has pumped our river dry, and now he is after the torvalen too. If you want to stop him, you need a better buggy. Lucky for you, I sell those.'), -- Shopkeeper_Vever
(2, 443, 'Fresh delivery! Have a look in the garage, I''ve got new stuff in.'), -- Shopkeeper_NewStuff
(2, 444, 'Psst! New secondary weapons just came in. The kind that goes boom.'), -- Shopekeeper_NewSecondaries
(2, 445, 'You beat the Mantis? Ha! Dr. Zeve will be furious.'), -- Shopkeeper_Boss1
(2, 446, 'The Wellness Train is scrap? The Count''s bath will go cold tonight!'), -- Shopkeeper_Boss2
(2, 447, 'My garage! Pick a category with the arrows beside the shelf and buy what you like; a higher level replaces the lower one. I buy things back for three quarters of the price, and you can undo it all before you leave.'), -- Shopkeeper_Shophelp
(2, 448, 'They say the Count takes three baths a day. Three! In our river water!'), -- Shopkeeper_Gossip1
(2, 449, 'Dr. Roru Zeve used to fix tractors around here. Then he discovered steam.'), -- Shopkeeper_Gossip2
(2, 450, 'My grandmother swam in this river. Now the frogs queue for the last puddle.'), -- Shopkeeper_Gossip3
(2, 451, 'Torvalen glows brighter when it rains. Not that we have seen rain lately.'), -- Shopkeeper_Gossip4
(2, 452, 'Don''t feed the suckers. They take your torvalen and your lunch.'), -- Shopkeeper_Gossip5
(2, 453, 'The Mantis was invention number 87. I wonder what the first 86 were.'), -- Shopkeeper_Gossip6
(2, 454, 'I once sold a buggy with square wheels. Best customer I ever had.'), -- Shopkeeper_Gossip7
(2, 455, 'The Count''s towels are softer than my pillow. I know, I delivered them.'), -- Shopkeeper_Gossip8
(2, 456, 'Derizu and Divu? I knew them when they still raced soapbox carts.'), -- Shopkeeper_Gossip9
(2, 457, 'A buggy without a ram is like soup without a spoon.'), -- Shopkeeper_Gossip10
(2, 458, 'If you hear bubbles in the tunnels, drive faster.'), -- Shopkeeper_Gossip11
(2, 459, 'The Wellness Train has a sauna car and a cannon car. Don''t mix them up.'), -- Shopkeeper_Gossip12
(2, 460, 'Scrubbers are just very angry brushes. Very, very angry brushes.'), -- Shopkeeper_Gossip13
(2, 461, 'I keep my prices fair. Fair for me, anyway.'), -- Shopkeeper_Gossip14
(2, 462, 'The castle moat used to be full of fish. Now it is full of bath foam.'), -- Shopkeeper_Gossip15
(2, 463, 'Spa tanks carry hot water in their armour. Ram one and enjoy the steam.'), -- Shopkeeper_Gossip16
(2, 464, 'Rusty buggies have character. Shiny ones have speed. Choose wisely.'), -- Shopkeeper_Gossip17
(2, 465, 'Some say the Count is made of tin. I say he is made of nerve.'), -- Shopkeeper_Gossip18
(2, 466, 'My bistro soup is famous. Famous for what, nobody can agree.'), -- Shopkeeper_Gossip19
(2, 467, 'Come back any time. Bring gold, and we will always be friends.'), -- Shopkeeper_Gossip20
(2, 468, 'Loading...'), -- Loadingscreen_Loading
(2, 469, 'Spa tanks are slow but heavily armoured. Hit them from the side.'), -- LoadingScreen_Spatanks
(2, 470, 'Scrubbers spin their brushes at anything near them. Keep your distance or ram them hard.'), -- LoadingScreen_Scrubber
(2, 471, 'Derizu and Divu: two drivers, one river to save.'), -- LoadingScreen_Characters
(2, 472, 'Hint: in a two-player game, share torvalen with your partner before they run out.'), -- Help_Hint
(2, 473, 'Help'), -- Help_Help
(2, 474, '-'), -- reserved
(2, 475, '-'), -- reserved
(2, 476, '-'), -- reserved
(2, 477, '-'), -- reserved
(2, 478, '-'), -- reserved
(2, 479, '-'), -- reserved
(2, 480, '-'), -- reserved
(2, 481, '-'), -- reserved
(2, 482, '-'), -- reserved
(2, 483, '-'), -- reserved
(2, 484, 'Brightness'), -- Options_Gamma
(2, 485, 'Quality'), -- Options_Quality
(2, 486, 'High'), -- Options_QualityHigh
(2, 487, 'Low'), -- Options_QualityLow
(2, 488, 'Music'), -- Options_VolumeMusic
(2, 489, 'Effects'), -- Options_VolumeSFX
(2, 490, 'English'), -- Language
(2, 491, 'Paused'), -- InGameMenu_Paused
(2, 492, 'Load'), -- Savegame_Load
(2, 493, 'New Game'), -- Savegame_New
(2, 494, 'Delete'), -- Savegame_Delete
(2, 495, 'Empty'), -- Savegame_Free
(2, 496, 'Do you really want to leave?'), -- Quit_Really
(2, 497, 'Yes, leave'), -- Quit_ReallyYes
(2, 498, 'No, stay'), -- Quit_ReallyNo
(2, 499, 'Filter'), -- MultiplayerMenu_Lobby_Filter
(2, 500, 'Reset filter'), -- MultiplayerMenu_Lobby_FilterReset
(2, 501, 'Wrong password.'), -- MultiplayerMenu_Lobby_WrongPassword
(2, 502, 'Connection lost.'), -- Multiplayer_ConnectionLost
(2, 503, 'Connecting...'), -- Multiplayer_Connecting
(2, 504, 'Share torvalen with your partner'), -- Help_ShareTorvalen
(2, 505, 'Development Team'), -- Credits_DevelopmentTeam
(2, 506, 'OK'), -- Common_Ok
(2, 507, 'Equip'), -- Shop_SwitchItem
(2, 508, 'Outro'), -- CutsceneName_Outro
(2, 509, 'The Master Plan'), -- CutsceneName_Masterplan
(2, 510, 'Share torvalen'), -- Input_ShareTorvalen_NoBreak
(2, 511, 'Main Menu'), -- MainMenu_Title
(2, 512, 'Invite'), -- MultiplayerMenu_Lobby_Invite
(2, 513, 'Highscores'), -- MainMenu_Highscore
(2, 514, 'No entries yet.'), -- Highscore_NoEntries
(2, 515, 'The highscores could not be loaded.'), -- Highscore_LoadFailed
(2, 516, '-'), -- reserved
(2, 517, '-'), -- reserved
(2, 518, '-'), -- reserved
(2, 519, '-'), -- reserved
(2, 520, '-'), -- reserved
(2, 521, '-'), -- reserved
(2, 522, '-'), -- reserved
(2, 523, 'Press to start'), -- StartScreen_PressToStart
(2, 524, 'Publishing'), -- credits section title
(2, 525, 'Executive Producers'), -- credits section title
(2, 526, 'Production'), -- credits section title
(2, 527, 'Marketing'), -- credits section title
(2, 528, 'Public Relations'), -- credits section title
(2, 529, 'Community'), -- credits section title
(2, 530, 'Localisation'), -- credits section title
(2, 531, 'Quality Assurance'), -- credits section title
(2, 532, 'Business Development'), -- credits section title
(2, 533, 'Legal'), -- credits section title
(2, 534, 'Online Services'), -- credits section title
(2, 535, 'Technical Support'); -- credits section title
