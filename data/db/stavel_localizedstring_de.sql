-- German texts (language 1) of all string ids.
-- Texts are written for this game. char(10) starts a new line; only texts
-- meant to stand on several lines use it (subtitles, the disclaimer of the
-- credits, the two-line label of torvalen sharing); word-wrapped texts (shop,
-- help, loading tips, shopkeeper) have none. Ids without a name have the
-- neutral text "-", except the credits section titles 524 to 535.
-- Id 0 is the "no text" id and has no row.
INSERT INTO stavel_localizedstring (language_id, stringIdentifier_id, localizedString) VALUES
(1, 1, 'Einzelspieler'), -- MainMenu_StartSingleplayer
(1, 2, 'Beenden'), -- MainMenu_Quit
(1, 3, 'Weiter'), -- MainMenu_Continue
(1, 4, 'Mehrspieler'), -- MainMenu_StartMultiplayer
(1, 5, 'Level geschafft!'), -- LevelCompleteScreen_LevelComplete
(1, 6, 'Zeit'), -- LevelCompleteScreen_TimeSpent
(1, 7, 'Besiegte Gegner'), -- LevelCompleteScreen_EnemiesDefeated
(1, 8, 'Gesammelte Münzen'), -- LevelCompleteScreen_CoinsCollected
(1, 9, 'Punkte'), -- LevelCompleteScreen_Score
(1, 10, 'Gesamtwertung'), -- LevelCompleteScreen_OverallRating
(1, 11, 'Schrotthaufen'), -- LevelCompleteScreen_Rating1
(1, 12, 'Fahrschüler'), -- LevelCompleteScreen_Rating2
(1, 13, 'Straßenkämpfer'), -- LevelCompleteScreen_Rating3
(1, 14, 'Buggy-Ass'), -- LevelCompleteScreen_Rating4
(1, 15, 'Torvalen-Legende'), -- LevelCompleteScreen_Rating5
(1, 16, 'Zurück'), -- Common_Back
(1, 17, 'Spieler 1'), -- Common_Player1
(1, 18, 'Spieler 2'), -- Common_Player2
(1, 19, 'Zur Werkstatt'), -- ShopLobby_ToShop
(1, 20, 'Nächstes Level wählen'), -- ShopLobby_ToMap
(1, 21, 'Zurück zum Hauptmenü'), -- ShopLobby_ToMenu
(1, 22, 'Weiterspielen'), -- InGameMenu_Resume
(1, 23, 'Zurück zum Laden'), -- InGameMenu_BackToShop
(1, 24, 'Level neu starten'), -- InGameMenu_RestartLevel
(1, 25, 'Hauptmenü'), -- InGameMenu_BackToMainMenu
(1, 26, 'Spiel vorbei'), -- Common_GameOver
(1, 27, 'Kaufen'), -- Shop_Buy
(1, 28, 'Haftbomben III'), -- Inventory_Weapons_StickybombsIII_Name
(1, 29, '-'), -- reserved
(1, 30, 'Reparaturset I'), -- Inventory_Weapons_RepairKitI_Name
(1, 31, 'Flickt deinen Buggy während der Fahrt. Braucht nach jedem Einsatz Zeit zum Aufladen.'), -- Inventory_Weapons_RepairKit_Description
(1, 32, 'Reparaturset II'), -- Inventory_Weapons_RepairKitII_Name
(1, 33, '-'), -- reserved
(1, 34, 'Reparaturset III'), -- Inventory_Weapons_RepairKitIII_Name
(1, 35, '-'), -- reserved
(1, 36, 'Blaster Explosivo I'), -- Inventory_Weapons_BlasterExplosivoI_Name
(1, 37, 'Verschießt langsame Granaten, die beim Aufprall explodieren und alles in der Nähe treffen.'), -- Inventory_Weapons_BlasterExplosivo_Description
(1, 38, 'Blaster Explosivo II'), -- Inventory_Weapons_BlasterExplosivoII_Name
(1, 39, '-'), -- reserved
(1, 40, 'Blaster Explosivo III'), -- Inventory_Weapons_BlasterExplosivoIII_Name
(1, 41, '-'), -- reserved
(1, 42, 'Blastermaster I'), -- Inventory_Weapons_BlastermasterI_Name
(1, 43, 'Ein Schnellfeuer-Blaster mit leichter Streuung. Hält die Straße frei.'), -- Inventory_Weapons_Blastermaster_Description
(1, 44, 'Blastermaster II'), -- Inventory_Weapons_BlastermasterII_Name
(1, 45, '-'), -- reserved
(1, 46, 'Blastermaster III'), -- Inventory_Weapons_BlastermasterIII_Name
(1, 47, '-'), -- reserved
(1, 48, 'Blastermaster Tornado I'), -- Inventory_Weapons_BlastermastertornadoI_Name
(1, 49, 'Der Blastermaster mit Drehlauf: mehr Schüsse, ein breiterer Fächer und keine Gnade.'), -- Inventory_Weapons_Blastermastertornado_Description
(1, 50, 'Blastermaster Tornado II'), -- Inventory_Weapons_BlastermastertornadoII_Name
(1, 51, '-'), -- reserved
(1, 52, 'Blastermaster Tornado III'), -- Inventory_Weapons_BlastermastertornadoIII_Name
(1, 53, '-'), -- reserved
(1, 54, 'Druckwelle I'), -- Inventory_Weapons_BlastwaveI_Name
(1, 55, 'Löst einen Kraftring aus, der alle Gegner um dich herum trifft.'), -- Inventory_Weapons_Blastwave_Description
(1, 56, 'Druckwelle II'), -- Inventory_Weapons_BlastwaveII_Name
(1, 57, '-'), -- reserved
(1, 58, 'Druckwelle III'), -- Inventory_Weapons_BlastwaveIII_Name
(1, 59, '-'), -- reserved
(1, 60, 'Blühende Donnerbüchse I'), -- Inventory_Weapons_BloomyBlunderbussI_Name
(1, 61, 'Verstreut eine Blüte aus Schrotkugeln. Schwer zu verfehlen und schön anzusehen.'), -- Inventory_Weapons_BloomyBlunderbuss_Description
(1, 62, 'Blühende Donnerbüchse II'), -- Inventory_Weapons_BloomyBlunderbussII_Name
(1, 63, '-'), -- reserved
(1, 64, 'Blühende Donnerbüchse III'), -- Inventory_Weapons_BloomyBlunderbussIII_Name
(1, 65, '-'), -- reserved
(1, 66, 'Knochenbrecher I'), -- Inventory_Weapons_BoneCrusherI_Name
(1, 67, 'Schwere Geschosse, die Gegner glatt von der Straße fegen.'), -- Inventory_Weapons_BoneCrusher_Description
(1, 68, 'Knochenbrecher II'), -- Inventory_Weapons_BoneCrusherII_Name
(1, 69, '-'), -- reserved
(1, 70, 'Knochenbrecher III'), -- Inventory_Weapons_BoneCrusherIII_Name
(1, 71, '-'), -- reserved
(1, 72, 'Hüpfende Donnerbüchse I'), -- Inventory_Weapons_BouncyBlunderbussI_Name
(1, 73, 'Die Kugeln prallen von Wänden und Boden ab und finden so auch Gegner hinter Deckung.'), -- Inventory_Weapons_BouncyBlunderbuss_Description
(1, 74, 'Hüpfende Donnerbüchse II'), -- Inventory_Weapons_BouncyBlunderbussII_Name
(1, 75, '-'), -- reserved
(1, 76, 'Hüpfende Donnerbüchse III'), -- Inventory_Weapons_BouncyBlunderbussIII_Name
(1, 77, '-'), -- reserved
(1, 78, '-'), -- reserved
(1, 79, '-'), -- reserved
(1, 80, '-'), -- reserved
(1, 81, '-'), -- reserved
(1, 82, '-'), -- reserved
(1, 83, '-'), -- reserved
(1, 84, 'Tödliche Donnerbüchse I'), -- Inventory_Weapons_DeadlyBlunderbussI_Name
(1, 85, 'Ein kurzer, brutaler Schrotstoß. Nah ran und losdonnern.'), -- Inventory_Weapons_DeadlyBlunderbuss_Description
(1, 86, 'Tödliche Donnerbüchse II'), -- Inventory_Weapons_DeadlyBlunderbussII_Name
(1, 87, '-'), -- reserved
(1, 88, 'Tödliche Donnerbüchse III'), -- Inventory_Weapons_DeadlyBlunderbussIII_Name
(1, 89, '-'), -- reserved
(1, 90, 'Dr. Zeves Spezial I'), -- Inventory_Weapons_Dr_RoruZevesSpecialI_Name
(1, 91, 'Der Prototyp von Dr. Roru Zeve persönlich. Keiner weiß genau, was er verschießt, aber er wirkt.'), -- Inventory_Weapons_Dr_RoruZevesSpecial_Description
(1, 92, 'Dr. Zeves Spezial II'), -- Inventory_Weapons_Dr_RoruZevesSpecialII_Name
(1, 93, '-'), -- reserved
(1, 94, 'Dr. Zeves Spezial III'), -- Inventory_Weapons_Dr_RoruZevesSpecialIII_Name
(1, 95, '-'), -- reserved
(1, 96, 'Drohnen I'), -- Inventory_Weapons_DronesI_Name
(1, 97, 'Startet kleine Drohnen, die deinen Buggy umkreisen und selbstständig auf Gegner schießen.'), -- Inventory_Weapons_Drones_Description
(1, 98, 'Drohnen II'), -- Inventory_Weapons_DronesII_Name
(1, 99, '-'), -- reserved
(1, 100, 'Drohnen III'), -- Inventory_Weapons_DronesIII_Name
(1, 101, '-'), -- reserved
(1, 102, '-'), -- reserved
(1, 103, '-'), -- reserved
(1, 104, '-'), -- reserved
(1, 105, '-'), -- reserved
(1, 106, '-'), -- reserved
(1, 107, '-'), -- reserved
(1, 108, 'Dicker Buggy'), -- Inventory_BuggyUpgrades_FatBuggy_Name
(1, 109, 'Schwere Panzerung auf großen Rädern. Langsam, aber kaum aufzuhalten.'), -- Inventory_BuggyUpgrades_FatBuggy_Description
(1, 110, 'Schleifmeister I'), -- Inventory_Rams_GrindermasterI_Name
(1, 111, 'Rotierende Schleifscheiben am Stoßfänger zerlegen alles, was du rammst.'), -- Inventory_Rams_Grindermaster_Description
(1, 112, 'Schleifmeister II'), -- Inventory_Rams_GrindermasterII_Name
(1, 113, '-'), -- reserved
(1, 114, 'Schleifmeister III'), -- Inventory_Rams_GrindermasterIII_Name
(1, 115, '-'), -- reserved
(1, 116, 'Hastiger Buggy'), -- Inventory_BuggyUpgrades_HastyBuggy_Name
(1, 117, 'Leicht und spritzig beim Start. Mag keine Treffer.'), -- Inventory_BuggyUpgrades_HastyBuggy_Description
(1, 118, 'Zielsuchraketen I'), -- Inventory_Weapons_HomingMissilesI_Name
(1, 119, 'Raketen, die sich den nächsten Gegner schnappen und ihm um jede Kurve folgen.'), -- Inventory_Weapons_HomingMissiles_Description
(1, 120, 'Zielsuchraketen II'), -- Inventory_Weapons_HomingMissilesII_Name
(1, 121, '-'), -- reserved
(1, 122, 'Zielsuchraketen III'), -- Inventory_Weapons_HomingMissilesIII_Name
(1, 123, '-'), -- reserved
(1, 124, 'Lanzelot I'), -- Inventory_Rams_Lance_A_LotI_Name
(1, 125, 'Eine lange Lanze, die Gegner aufspießt, bevor sie deinen Stoßfänger erreichen.'), -- Inventory_Rams_Lance_A_Lot_Description
(1, 126, 'Lanzelot II'), -- Inventory_Rams_Lance_A_LotII_Name
(1, 127, '-'), -- reserved
(1, 128, 'Lanzelot III'), -- Inventory_Rams_Lance_A_LotIII_Name
(1, 129, '-'), -- reserved
(1, 130, 'Massiver Buggy'), -- Inventory_BuggyUpgrades_MassiveBuggy_Name
(1, 131, 'Eine Festung auf Rädern, die die meisten Treffer wegsteckt.'), -- Inventory_BuggyUpgrades_MassiveBuggy_Description
(1, 132, '-'), -- reserved
(1, 133, '-'), -- reserved
(1, 134, '-'), -- reserved
(1, 135, '-'), -- reserved
(1, 136, '-'), -- reserved
(1, 137, '-'), -- reserved
(1, 138, 'Nuke I'), -- Inventory_Weapons_NukeI_Name
(1, 139, 'Löscht jeden Gegner in Sichtweite aus. Lädt ewig nach.'), -- Inventory_Weapons_Nuke_Description
(1, 140, 'Nuke II'), -- Inventory_Weapons_NukeII_Name
(1, 141, '-'), -- reserved
(1, 142, 'Nuke III'), -- Inventory_Weapons_NukeIII_Name
(1, 143, '-'), -- reserved
(1, 144, 'Dammbrecher I'), -- Inventory_Rams_Ram_a_DamI_Name
(1, 145, 'Stark genug, um einen Damm zu brechen. Gegner sind da kein Problem.'), -- Inventory_Rams_Ram_a_Dam_Description
(1, 146, 'Dammbrecher II'), -- Inventory_Rams_Ram_a_DamII_Name
(1, 147, '-'), -- reserved
(1, 148, 'Dammbrecher III'), -- Inventory_Rams_Ram_a_DamIII_Name
(1, 149, '-'), -- reserved
(1, 150, 'Ramington Steel I'), -- Inventory_Rams_RamingtonSteelI_Name
(1, 151, 'Eine schlichte Stahlramme. Solide, einfach und immer für dich da.'), -- Inventory_Rams_RamingtonSteel_Description
(1, 152, 'Ramington Steel II'), -- Inventory_Rams_RamingtonSteelII_Name
(1, 153, '-'), -- reserved
(1, 154, 'Ramington Steel III'), -- Inventory_Rams_RamingtonSteelIII_Name
(1, 155, '-'), -- reserved
(1, 156, 'Haftbomben II'), -- Inventory_Weapons_StickybombsII_Name
(1, 157, '-'), -- reserved
(1, 158, 'Rostiger Buggy'), -- Inventory_BuggyUpgrades_RustyBuggy_Name
(1, 159, 'Dein erster Buggy. Rostig, laut und von Hoffnung zusammengehalten.'), -- Inventory_BuggyUpgrades_RustyBuggy_Description
(1, 160, 'Ernsthafter Buggy'), -- Inventory_BuggyUpgrades_SeriousBuggy_Name
(1, 161, 'Schluss mit lustig: schnell, gepanzert und sehr ernsthaft.'), -- Inventory_BuggyUpgrades_SeriousBuggy_Description
(1, 162, 'Super-Reparaturset I'), -- Inventory_Weapons_SuperRepairkitI_Name
(1, 163, 'Repariert auf einen Schlag viel Schaden und lädt schneller nach als das kleine Set.'), -- Inventory_Weapons_SuperRepairkit_Description
(1, 164, 'Super-Reparaturset II'), -- Inventory_Weapons_SuperRepairkitII_Name
(1, 165, '-'), -- reserved
(1, 166, 'Super-Reparaturset III'), -- Inventory_Weapons_SuperRepairkitIII_Name
(1, 167, '-'), -- reserved
(1, 168, 'Haftbomben I'), -- Inventory_Weapons_StickybombsI_Name
(1, 169, 'Wirft Bomben ab, die an allem kleben bleiben und kurz darauf explodieren. Ideal gegen Verfolger.'), -- Inventory_Weapons_Stickybombs_Description
(1, 170, 'Stacheltod I'), -- Inventory_Rams_SpikedDeathI_Name
(1, 171, 'Eine Ramme voller Stacheln. Rammen tat noch nie so weh, zumindest den anderen.'), -- Inventory_Rams_SpikedDeath_Description
(1, 172, 'Stacheltod II'), -- Inventory_Rams_SpikedDeathII_Name
(1, 173, '-'), -- reserved
(1, 174, 'Stacheltod III'), -- Inventory_Rams_SpikedDeathIII_Name
(1, 175, '-'), -- reserved
(1, 176, 'Spuckende Eva I'), -- Inventory_Weapons_SpittingEveI_Name
(1, 177, 'Eine treue kleine Kanone, die einen steten Strom von Geschossen spuckt. Jeder Fahrer fängt mit ihr an.'), -- Inventory_Weapons_SpittingEve_Description
(1, 178, 'Spuckende Eva II'), -- Inventory_Weapons_SpittingEveII_Name
(1, 179, '-'), -- reserved
(1, 180, 'Spuckende Eva III'), -- Inventory_Weapons_SpittingEveIII_Name
(1, 181, '-'), -- reserved
(1, 182, 'Spuckende Lizzie I'), -- Inventory_Weapons_SpittingLizzieI_Name
(1, 183, 'Evas flinkere Schwester: spuckt doppelt so oft, aber jeder Schuss brennt etwas weniger.'), -- Inventory_Weapons_SpittingLizzie_Description
(1, 184, 'Spuckende Lizzie II'), -- Inventory_Weapons_SpittingLizzieII_Name
(1, 185, '-'), -- reserved
(1, 186, 'Spuckende Lizzie III'), -- Inventory_Weapons_SpittingLizzieIII_Name
(1, 187, '-'), -- reserved
(1, 188, 'Spuckende Mary I'), -- Inventory_Weapons_SpittingMaryI_Name
(1, 189, 'Die älteste der Schwestern spuckt heiße Geschosse im Doppelpack.'), -- Inventory_Weapons_SpittingMary_Description
(1, 190, 'Spuckende Mary II'), -- Inventory_Weapons_SpittingMaryII_Name
(1, 191, '-'), -- reserved
(1, 192, 'Spuckende Mary III'), -- Inventory_Weapons_SpittingMaryIII_Name
(1, 193, '-'), -- reserved
(1, 194, '-'), -- reserved
(1, 195, '-'), -- reserved
(1, 196, '-'), -- reserved
(1, 197, '-'), -- reserved
(1, 198, '-'), -- reserved
(1, 199, '-'), -- reserved
(1, 200, 'Railgun I'), -- Inventory_Weapons_RailgunI_Name
(1, 201, 'Feuert einen Strahl geradeaus, der alles auf seinem Weg durchschlägt.'), -- Inventory_Weapons_Railgun_Description
(1, 202, 'Railgun II'), -- Inventory_Weapons_RailgunII_Name
(1, 203, '-'), -- reserved
(1, 204, 'Railgun III'), -- Inventory_Weapons_RailgunIII_Name
(1, 205, '-'), -- reserved
(1, 206, 'Flinker Buggy'), -- Inventory_BuggyUpgrades_SwiftBuggy_Name
(1, 207, 'Schnell, wendig und trotzdem robust genug für eine Rauferei.'), -- Inventory_BuggyUpgrades_SwiftBuggy_Description
(1, 208, 'Teslakanone I'), -- Inventory_Weapons_TeslaGunI_Name
(1, 209, 'Blitze springen von deinem Buggy auf die nächsten Gegner über und lassen sie weiter zappeln.'), -- Inventory_Weapons_TeslaGun_Description
(1, 210, 'Teslakanone II'), -- Inventory_Weapons_TeslaGunII_Name
(1, 211, '-'), -- reserved
(1, 212, 'Teslakanone III'), -- Inventory_Weapons_TeslaGunIII_Name
(1, 213, '-'), -- reserved
(1, 214, 'Der Magnetisierer I'), -- Inventory_Weapons_TheMagnetizerI_Name
(1, 215, 'Stößt Gegner weg oder zieht sie heran, ganz wie es dir passt.'), -- Inventory_Weapons_TheMagnetizer_Description
(1, 216, 'Der Magnetisierer II'), -- Inventory_Weapons_TheMagnetizerII_Name
(1, 217, '-'), -- reserved
(1, 218, 'Der Magnetisierer III'), -- Inventory_Weapons_TheMagnetizerIII_Name
(1, 219, '-'), -- reserved
(1, 220, 'Treuer Buggy'), -- Inventory_BuggyUpgrades_TrustyBuggy_Name
(1, 221, 'Etwas robuster, und er lässt dich nie im Stich.'), -- Inventory_BuggyUpgrades_TrustyBuggy_Description
(1, 222, 'Über-Buggy'), -- Inventory_BuggyUpgrades_UberBuggy_Name
(1, 223, 'Der beste Buggy, den man für Geld bekommt. Schnell, zäh und glänzend.'), -- Inventory_BuggyUpgrades_UberBuggy_Description
(1, 224, '-'), -- reserved
(1, 225, '-'), -- reserved
(1, 226, '-'), -- reserved
(1, 227, '-'), -- reserved
(1, 228, '-'), -- reserved
(1, 229, '-'), -- reserved
(1, 230, '-'), -- reserved
(1, 231, '-'), -- reserved
(1, 232, '-'), -- reserved
(1, 233, '-'), -- reserved
(1, 234, '-'), -- reserved
(1, 235, '-'), -- reserved
(1, 236, 'Lokal'), -- MultiplayerMenu_MenuItem_Local
(1, 237, 'LAN'), -- MultiplayerMenu_MenuItem_LAN
(1, 238, 'Internet'), -- MultiplayerMenu_MenuItem_Internet
(1, 239, 'Spiel erstellen'), -- MultiplayerMenu_Lobby_CreateServer
(1, 240, 'Beitreten'), -- MultiplayerMenu_Lobby_JoinServer
(1, 241, 'Aktualisieren'), -- MultiplayerMenu_Lobby_Refresh
(1, 242, 'Spielname'), -- MultiplayerMenu_Lobby_ServerName
(1, 243, 'Passwort'), -- MultiplayerMenu_Lobby_Password
(1, 244, 'Ping'), -- MultiplayerMenu_Lobby_Ping
(1, 245, 'Sprache'), -- MultiplayerMenu_Lobby_Language
(1, 246, 'Level'), -- MultiplayerMenu_Lobby_Level
(1, 247, 'Geschützt'), -- MultiplayerMenu_Lobby_Secured
(1, 248, '-'), -- reserved
(1, 249, 'Leicht'), -- Common_Difficulty_Easy
(1, 250, 'Normal'), -- Common_Difficulty_Normal
(1, 251, 'Schwer'), -- Common_Difficulty_Hard
(1, 252, 'Schwierigkeit'), -- Common_Difficulty
(1, 253, 'Offene Spiele'), -- MultiplayerMenu_Lobby_RunningServers
(1, 254, 'Deutsch'), -- Common_Language_German
(1, 255, 'Englisch'), -- Common_Language_English
(1, 256, 'Passwort eingeben'), -- MultiplayerMenu_Lobby_PasswordTitle
(1, 257, 'Gib Gas, um loszufahren!'), -- Tutorial_Accelerate
(1, 258, 'Bremse oder setz zurück, wenn es eng wird.'), -- Tutorial_Brake
(1, 259, 'Drück auf Feuer und schieß alles aus dem Weg!'), -- Tutorial_Fire
(1, 260, 'Das leuchtende Zeug ist Torvalen. Dein Buggy läuft damit!'), -- Tutorial_Torvalen
(1, 261, 'Torvalen verbraucht sich während der Fahrt.'), -- Tutorial_Torvalen2
(1, 262, 'Geht dir das Torvalen aus, ist dein Buggy erledigt.'), -- Tutorial_Torvalen3
(1, 263, 'Besiegte Gegner und Kontrollpunkte geben dir Torvalen.'), -- Tutorial_Torvalen4
(1, 264, 'Behalte deine Torvalen-Anzeige im Blick!'), -- Tutorial_Torvalen5
(1, 265, 'Treffer und Unfälle beschädigen deinen Buggy.'), -- Tutorial_Health1
(1, 266, 'Ein Wellnessdrink repariert ihn. Schnapp dir einen!'), -- Tutorial_Health2
(1, 267, 'Sammle Gold. Auch Gegner lassen welches fallen!'), -- Tutorial_Gold1
(1, 268, 'Gib dein Gold zwischen den Levels im Laden aus.'), -- Tutorial_Gold2
(1, 269, 'Kontrollpunkt!'), -- InGame_Checkpoint
(1, 270, 'Warte auf den anderen Spieler...'), -- MultiplayerMenu_Lobby_Waiting
(1, 271, 'Level wählen'), -- MultiplayerMenu_Lobby_ChooseLevel
(1, 272, 'Bereit'), -- MultiplayerMenu_Lobby_Ready
(1, 273, 'Trockenes Flussbett'), -- Levels_Act1
(1, 274, 'Burg Blechstein'), -- Levels_Act2
(1, 275, 'Die Tiefentherme'), -- Levels_Act3
(1, 276, 'Erster Gang'), -- Levels_Riverbed01
(1, 277, 'Kieselpiste'), -- Levels_Riverbed02
(1, 278, 'Schlammbänke'), -- Levels_Riverbed03
(1, 279, 'Alte Mühle'), -- Levels_Riverbed04
(1, 280, 'Schilflabyrinth'), -- Levels_Riverbed05
(1, 281, 'Trockene Fälle'), -- Levels_Riverbed06
(1, 282, 'Rohrleitungstal'), -- Levels_Riverbed07
(1, 283, 'Rostbrücke'), -- Levels_Riverbed08
(1, 284, 'Pumpstation'), -- Levels_Riverbed09
(1, 285, 'Die letzte Pfütze'), -- Levels_Riverbed10
(1, 286, 'Ab in den Abfluss'), -- Levels_Underground01
(1, 287, 'Kanalsprint'), -- Levels_Underground02
(1, 288, 'Kristallhöhlen'), -- Levels_Underground03
(1, 289, 'Torvalenmine'), -- Levels_Underground04
(1, 290, 'Rohrwerk'), -- Levels_Underground05
(1, 291, 'Dampfschlote'), -- Levels_Underground06
(1, 292, 'Geflutete Stollen'), -- Levels_Underground07
(1, 293, 'Die große Pumpe'), -- Levels_Underground08
(1, 294, 'Kesselraum'), -- Levels_Underground09
(1, 295, 'Therme des Verderbens'), -- Levels_Underground10
(1, 296, 'Burgtor'), -- Levels_Castle01
(1, 297, 'Chaos am Burggraben'), -- Levels_Castle02
(1, 298, 'Handtuchtürme'), -- Levels_Castle03
(1, 299, 'Dampfgarten'), -- Levels_Castle04
(1, 300, 'Spiegelsaal'), -- Levels_Castle05
(1, 301, 'Saunatreppe'), -- Levels_Castle06
(1, 302, 'Schaumbadbastei'), -- Levels_Castle07
(1, 303, 'Sturm auf die Rüstkammer'), -- Levels_Castle08
(1, 304, 'Über die Dächer'), -- Levels_Castle09
(1, 305, 'Weg zum Thron'), -- Levels_Castle10
(1, 306, 'Die Mantis'), -- Levels_Boss_Mantis
(1, 307, 'Der Wellnesszug'), -- Levels_Boss_Wellnesstrain
(1, 308, 'Der Blechgraf'), -- Levels_Boss_MetalCount
(1, 309, 'Nicht bereit'), -- MultiplayerMenu_Lobby_NotReady
(1, 310, 'Starten'), -- MultiplayerMenu_Lobby_StartGame
(1, 311, 'Level'), -- Common_Level
(1, 312, 'Spielen'), -- WorldMap_PlayLevel
(1, 313, 'Verbessern'), -- Shop_Upgrade
(1, 314, 'Voll ausgebaut'), -- Shop_FullyUpgraded
(1, 315, 'Zu teuer'), -- Shop_NotEnoughGold
(1, 316, 'Spiel laden'), -- Common_LoadGame
(1, 317, 'Neues Spiel'), -- Common_NewProfile
(1, 318, 'Die Rennwanne'), -- CutsceneName_Racingtub
(1, 319, 'Freies Spiel'), -- MainMenu_Freeplay
(1, 320, 'Geschichte'), -- MainMenu_Story
(1, 321, 'Boss'), -- Common_Boss
(1, 322, 'Intro'), -- CutsceneName_intro
(1, 323, 'Gas geben'), -- Input_Accelerate
(1, 324, 'Bremsen / Rückwärts'), -- Input_Brake
(1, 325, 'Lenken'), -- Input_Steering
(1, 326, 'Primärwaffe abfeuern'), -- Input_FirePrimary
(1, 327, 'Turbo'), -- Input_Boost
(1, 328, 'Sekundärwaffe abfeuern'), -- Input_FireSecondary
(1, 329, 'Spielerwechsel'), -- Common_SwitchPlayer
(1, 330, 'Verkaufen'), -- Shop_Sell
(1, 331, 'Rückgängig'), -- Shop_RevertBuggy
(1, 332, 'Optionen'), -- Options_Options
(1, 333, 'Auflösung'), -- Options_Resolution
(1, 334, 'Steuerung'), -- Options_Controls
(1, 335, 'Mitwirkende'), -- Credits_Credits
(1, 336, 'Danke fürs Spielen!'), -- Credits_ThanksForPlaying
(1, 337, 'Ein Spiel von Brindlemoor'), -- Credits_Brindlemoor
(1, 338, 'Projektleitung'), -- Credits_ProjectManagement
(1, 339, 'Programmierung'), -- Credits_Coding
(1, 340, 'Zusätzliche Programmierung'), -- Credits_AdditionalCoding
(1, 341, 'Spieldesign'), -- Credits_Gamedesign
(1, 342, 'Inhaltserstellung'), -- Credits_ContentCreation
(1, 343, 'Künstlerische Leitung'), -- Credits_ArtDirection
(1, 344, 'Produzent'), -- Credits_Producer
(1, 345, 'Musik'), -- Credits_Music
(1, 346, 'Sounddesign'), -- Credits_Sounddesign
(1, 347, 'Tests'), -- Credits_Tester
(1, 348, 'Besonderer Dank'), -- Credits_SpecialThanks
(1, 349, 'Fortsetzung folgt...'), -- Credits_ToBeContinued
(1, 350, 'Alle Figuren und Ereignisse in diesem Spiel sind frei erfunden.' || char(10) || 'Bei der Entstehung dieses Spiels wurden keine Buggys verletzt.'), -- Credits_Disclaimer
(1, 351, 'Bestenliste'), -- Highscore_Heading
(1, 352, 'Platz'), -- Highscore_Rank
(1, 353, 'Name'), -- Highscore_Name
(1, 354, 'Nur Freunde'), -- Highscore_OnlyFriends
(1, 355, 'Meine Punkte'), -- Highscore_MyScore
(1, 356, 'Seite'), -- Highscore_Pagination
(1, 357, 'Torvalen ist der leuchtende Rohstoff, der deinen Buggy am Leben hält. Er verbraucht sich während der Fahrt, und Sauger stehlen ihn, wenn du ihnen zu nahe kommst. Ist er aufgebraucht, ist dein Buggy erledigt. Besiege Gegner, fahr durch Kontrollpunkte und sammle Torvalen, um ihn aufzufüllen. Zu zweit kannst du dein Torvalen mit deinem Partner teilen.'), -- Help_Torvalen
(1, 358, 'Torvalen' || char(10) || 'teilen'), -- Input_ShareTorvalen
(1, 359, 'Dr. Zeve: Seht her, mein Graf: die Rennwanne!' || char(10) || 'Heißes Wasser, Blubberblasen und vierhundert PS.'), -- Cutscene_PresentingRacingtub
(1, 360, 'Graf: Prächtig. Und wo bleiben meine frischen Handtücher?'), -- Cutscene_FreshTowels
(1, 361, 'Graf: Mein Plan ist einfach. Ich nehme alles Wasser' || char(10) || 'und alles Torvalen, und das Tal bekommt nichts.'), -- Cutscene_Plan
(1, 362, 'Graf: Eine Therme wie meine braucht Wasser. Viel Wasser.'), -- Cutscene_NeedWater
(1, 363, 'Torvalen hält deinen Buggy am Leben. Es verbraucht sich während der Fahrt, also sammle fleißig nach!'), -- Loadingscreen_Torvalen
(1, 364, 'Halte den Feuerknopf gedrückt, dann schießt deine Primärwaffe einfach weiter.'), -- Loadingscreen_Autofire
(1, 365, 'Der Turbo gibt dir einen kurzen Schub. Lass ihn aufladen und ramme Gegner mit voller Wucht.'), -- Loadingscreen_DashBoost
(1, 366, 'Wellnessdrinks reparieren deinen Buggy. Schnapp dir einen, wann immer du angeschlagen bist.'), -- Loadingscreen_Wellnessdrink
(1, 367, 'Besiegte Gegner lassen Gold und Torvalen fallen. Je mehr du besiegst, desto besser deine Wertung.'), -- Loadingscreen_Enemies
(1, 368, 'Sauger ziehen Torvalen aus Buggys in ihrer Nähe. Zerstör sie, und sie geben alles zurück.'), -- Loadingscreen_Sucker
(1, 369, 'Dr. Zeve: Erfindung Nummer 87: die Mantis.' || char(10) || 'Sechs Stahlbeine, zwei Sägen, keine Manieren.'), -- Cutscene_Invention87
(1, 370, 'Dr. Zeve: Erfindung Nummer 106: der Wellnesszug.' || char(10) || 'Sauna, Massage und eine Kanone in jedem Wagen.'), -- Cutscene_Invention106
(1, 371, 'Heute Abend im Grafen-TV...'), -- Cutscene_Tonight
(1, 372, '...exklusiv und live aus Burg Blechstein!'), -- Cutscene_Exclusive
(1, 373, 'Dr. Roru Zeve präsentiert seine neuesten Erfindungen!'), -- Cutscene_PresentingInventions
(1, 374, 'Therme geschlossen'), -- Achievement_EasyTitle
(1, 375, 'Schließe die Geschichte auf einem beliebigen Schwierigkeitsgrad ab.'), -- Achievement_Easy
(1, 376, 'Heißes Wasser'), -- Achievement_NormalTitle
(1, 377, 'Schließe die Geschichte auf Normal oder Schwer ab.'), -- Achievement_Normal
(1, 378, 'Siedepunkt'), -- Achievement_HardTitle
(1, 379, 'Schließe die Geschichte auf Schwer ab.'), -- Achievement_Hard
(1, 380, 'Insektenspray'), -- Achievement_Boss1Title
(1, 381, 'Besiege die Mantis.'), -- Achievement_Boss1
(1, 382, 'Endstation'), -- Achievement_Boss2Title
(1, 383, 'Besiege den Wellnesszug.'), -- Achievement_Boss2
(1, 384, 'Graf gestürzt'), -- Achievement_Boss3Title
(1, 385, 'Besiege den Blechgrafen.'), -- Achievement_Boss3
(1, 386, 'Gemeinsam stark'), -- Achievement_CoopTitle
(1, 387, 'Schließe die Geschichte mit einem zweiten Spieler ab.'), -- Achievement_Coop
(1, 388, 'Unbewaffnet'), -- Achievement_NoPrimaryTitle
(1, 389, 'Schließe ein Level ohne Primärwaffe ab.'), -- Achievement_NoPrimary
(1, 390, 'Auf dem letzten Tropfen'), -- Achievement_NoTorvalenTitle
(1, 391, 'Schließe ein Level mit aufgebrauchtem Torvalen ab.'), -- Achievement_NoTorvalen
(1, 392, 'Mein Schatz'), -- Achievement_MyPreciousTitle
(1, 393, 'Sammle alle Münzen eines Levels.'), -- Achievement_MyPrecious
(1, 394, 'König der Lüfte'), -- Achievement_KingOfTheAirTitle
(1, 395, 'Schieß ein Luftschiff ab.'), -- Achievement_KingOfTheAir
(1, 396, 'Reiner Tisch'), -- Achievement_AllEnemiesTitle
(1, 397, 'Besiege alle Gegner eines Levels.'), -- Achievement_AllEnemies
(1, 398, 'Freund in der Not'), -- Achievement_HelpedAFriendTitle
(1, 399, 'Teile Torvalen mit deinem Partner, wenn es bei ihm knapp wird.'), -- Achievement_HelpedAFriend
(1, 400, 'Unverwüstlich'), -- Achievement_NoDeathTitle
(1, 401, 'Schließe die Geschichte ab, ohne einen Buggy zu verlieren.'), -- Achievement_NoDeath
(1, 402, 'Anfängerpech'), -- Achievement_BeginnerTitle
(1, 403, 'Verliere deinen Buggy vor dem zweiten Kontrollpunkt.'), -- Achievement_Beginner
(1, 404, 'Spitzenmodell'), -- Achievement_BuggyupgradeTitle
(1, 405, 'Kauf den Über-Buggy.'), -- Achievement_Buggyupgrade
(1, 406, '-'), -- reserved
(1, 407, 'Abseits der Piste'), -- Achievement_OffTrackTitle
(1, 408, 'Fall mehr als zehnmal von der Strecke.'), -- Achievement_OffTrack
(1, 409, 'Wie ein Boss'), -- Achievement_LikeABossTitle
(1, 410, 'Hol dir in jedem Level eine Goldtrophäe.'), -- Achievement_LikeABoss
(1, 411, 'Schrottsammler'), -- Achievement_ManyEnemiesTitle
(1, 412, 'Besiege mehr als 1000 Gegner.'), -- Achievement_ManyEnemies
(1, 413, 'Mehrfachabschuss'), -- Achievement_MultiKillTitle
(1, 414, 'Besiege 4 Gegner innerhalb einer halben Sekunde.'), -- Achievement_MultiKill
(1, 415, 'Ultraabschuss'), -- Achievement_UltraKillTitle
(1, 416, 'Besiege 6 Gegner innerhalb einer halben Sekunde.'), -- Achievement_UltraKill
(1, 417, 'Monsterabschuss'), -- Achievement_MonsterKillTitle
(1, 418, 'Besiege 8 Gegner innerhalb einer halben Sekunde.'), -- Achievement_MonsterKill
(1, 419, 'Pausiert von'), -- InGameMenu_PausedBy
(1, 420, 'Primär'), -- Shop_CategoryPrimary
(1, 421, 'Sekundär'), -- Shop_CategorySecondary
(1, 422, 'Buggys'), -- Shop_CategoryBuggy
(1, 423, 'Rammen'), -- Shop_CategoryRams
(1, 424, 'Kategorie wechseln'), -- Shop_ChangeCategory
(1, 425, 'Plausch mit Vever'), -- ShopLobby_Bistro
(1, 426, 'Mantis: Klick, klack! Frische Buggys für meine Sägen!'), -- BossBragMantis_Intro
(1, 427, 'Mantis: Meine Beine... meine schönen Beine... klack.'), -- BossBragMantis_Death
(1, 428, 'Wellnesszug: Alles einsteigen! Nächster Halt: Schrottplatz!'), -- BossBragTrain_Intro
(1, 429, 'Wellnesszug: Entgleist...' || char(10) || 'und die Sauna war noch warm...'), -- BossBragTrain_Death
(1, 430, 'Blechgraf: Ihr wagt es, mein Bad zu stören?' || char(10) || 'Ihr werdet rosten!'), -- BossBragCount_Intro
(1, 431, 'Blechgraf: Meine Therme... mein Wasser...' || char(10) || 'meine Handtücher...'), -- BossBragCount_Death
(1, 432, 'Ein zweiter Spieler möchte mitspielen. Einsteigen lassen?'), -- Message_SingleplayerJoin
(1, 433, 'Ja'), -- Common_Yes
(1, 434, 'Nein'), -- Common_No
(1, 435, 'Übriges Torvalen'), -- LevelCompleteScreen_TorvalenLeft
(1, 436, 'Gefundene Geheimnisse'), -- LevelCompleteScreen_SecretsFound
(1, 437, 'Aktueller Rekord'), -- LevelCompleteScreen_CurrentHighscore
(1, 438, 'Alles klar'), -- Shop_MessageConfirm
(1, 439, 'Tipp: Dein Torvalen verbraucht sich ständig. Besiege Gegner und fahr durch Kontrollpunkte, um es aufzufüllen, bevor es ausgeht.'), -- HelpInGame_Torvalen
(1, 440, 'Steuerung'), -- Help_Title
(1, 441, 'Rase durch das Level, schieß die Maschinen des Grafen zu Schrott und erreiche das Ziel. Besiegte Gegner und Kontrollpunkte bringen dir Gold und Torvalen. Zwischen den Levels kaufst du in Vevers Werkstatt bessere Buggys, Waffen und Rammen und wählst dann auf der Karte das nächste Level. Ein zweiter Spieler kann jederzeit einsteigen.'), -- Help_HowTo
(1, 442, 'Willkommen in meiner Werkstatt, Fremder! Ich bin Vever. Der Graf hat unseren Fluss leer gepumpt, und jetzt ist er auch noch hinter dem Torvalen her. Wenn du ihn aufhalten willst, brauchst du einen besseren Buggy. Zum Glück verkaufe ich welche.'), -- Shopkeeper_Vever
(1, 443, 'Frische Lieferung! Schau dich in der Werkstatt um, ich habe neue Sachen reinbekommen.'), -- Shopkeeper_NewStuff
(1, 444, 'Psst! Gerade sind neue Sekundärwaffen gekommen. Die Sorte, die bumm macht.'), -- Shopekeeper_NewSecondaries
(1, 445, 'Du hast die Mantis besiegt? Ha! Dr. Zeve wird toben.'), -- Shopkeeper_Boss1
(1, 446, 'Der Wellnesszug ist Schrott? Heute Abend wird das Bad des Grafen kalt!'), -- Shopkeeper_Boss2
(1, 447, 'Meine Werkstatt! Wähl mit den Pfeilen neben dem Regal eine Kategorie und kauf, was dir gefällt; eine höhere Stufe ersetzt die niedrigere. Ich kaufe für drei Viertel zurück, und bis du gehst, kannst du alles rückgängig machen.'), -- Shopkeeper_Shophelp
(1, 448, 'Man sagt, der Graf badet dreimal am Tag. Dreimal! In unserem Flusswasser!'), -- Shopkeeper_Gossip1
(1, 449, 'Dr. Roru Zeve hat hier früher Traktoren repariert. Dann hat er den Dampf entdeckt.'), -- Shopkeeper_Gossip2
(1, 450, 'Meine Großmutter ist in diesem Fluss geschwommen. Jetzt stehen die Frösche Schlange an der letzten Pfütze.'), -- Shopkeeper_Gossip3
(1, 451, 'Torvalen leuchtet heller, wenn es regnet. Nicht, dass wir in letzter Zeit Regen gesehen hätten.'), -- Shopkeeper_Gossip4
(1, 452, 'Füttere die Sauger nicht. Die nehmen dir dein Torvalen und dein Mittagessen.'), -- Shopkeeper_Gossip5
(1, 453, 'Die Mantis war Erfindung Nummer 87. Ich frage mich, was die ersten 86 waren.'), -- Shopkeeper_Gossip6
(1, 454, 'Ich habe mal einen Buggy mit eckigen Rädern verkauft. Mein bester Kunde.'), -- Shopkeeper_Gossip7
(1, 455, 'Die Handtücher des Grafen sind weicher als mein Kopfkissen. Ich weiß es, ich habe sie geliefert.'), -- Shopkeeper_Gossip8
(1, 456, 'Derizu und Divu? Ich kannte die beiden schon, als sie noch Seifenkisten gefahren sind.'), -- Shopkeeper_Gossip9
(1, 457, 'Ein Buggy ohne Ramme ist wie Suppe ohne Löffel.'), -- Shopkeeper_Gossip10
(1, 458, 'Wenn du in den Tunneln Blubbern hörst, fahr schneller.'), -- Shopkeeper_Gossip11
(1, 459, 'Der Wellnesszug hat einen Saunawagen und einen Kanonenwagen. Verwechsle sie nicht.'), -- Shopkeeper_Gossip12
(1, 460, 'Schrubber sind nur sehr wütende Bürsten. Sehr, sehr wütende Bürsten.'), -- Shopkeeper_Gossip13
(1, 461, 'Meine Preise sind fair. Zumindest für mich.'), -- Shopkeeper_Gossip14
(1, 462, 'Der Burggraben war früher voller Fische. Jetzt ist er voller Badeschaum.'), -- Shopkeeper_Gossip15
(1, 463, 'Thermenpanzer tragen heißes Wasser in ihrer Panzerung. Ramm einen und genieß den Dampf.'), -- Shopkeeper_Gossip16
(1, 464, 'Rostige Buggys haben Charakter. Glänzende haben Tempo. Wähle weise.'), -- Shopkeeper_Gossip17
(1, 465, 'Manche sagen, der Graf ist aus Blech. Ich sage, er ist aus Frechheit.'), -- Shopkeeper_Gossip18
(1, 466, 'Meine Bistrosuppe ist berühmt. Wofür, darüber ist man sich nicht einig.'), -- Shopkeeper_Gossip19
(1, 467, 'Komm jederzeit wieder. Bring Gold mit, dann bleiben wir immer Freunde.'), -- Shopkeeper_Gossip20
(1, 468, 'Lädt...'), -- Loadingscreen_Loading
(1, 469, 'Thermenpanzer sind langsam, aber schwer gepanzert. Triff sie von der Seite.'), -- LoadingScreen_Spatanks
(1, 470, 'Schrubber wirbeln ihre Bürsten gegen alles in ihrer Nähe. Halte Abstand oder ramme sie kräftig.'), -- LoadingScreen_Scrubber
(1, 471, 'Derizu und Divu: zwei Fahrer, ein Fluss zu retten.'), -- LoadingScreen_Characters
(1, 472, 'Tipp: Zu zweit kannst du Torvalen mit deinem Partner teilen, bevor es ihm ausgeht.'), -- Help_Hint
(1, 473, 'Hilfe'), -- Help_Help
(1, 474, '-'), -- reserved
(1, 475, '-'), -- reserved
(1, 476, '-'), -- reserved
(1, 477, '-'), -- reserved
(1, 478, '-'), -- reserved
(1, 479, '-'), -- reserved
(1, 480, '-'), -- reserved
(1, 481, '-'), -- reserved
(1, 482, '-'), -- reserved
(1, 483, '-'), -- reserved
(1, 484, 'Helligkeit'), -- Options_Gamma
(1, 485, 'Qualität'), -- Options_Quality
(1, 486, 'Hoch'), -- Options_QualityHigh
(1, 487, 'Niedrig'), -- Options_QualityLow
(1, 488, 'Musik'), -- Options_VolumeMusic
(1, 489, 'Effekte'), -- Options_VolumeSFX
(1, 490, 'Deutsch'), -- Language
(1, 491, 'Pause'), -- InGameMenu_Paused
(1, 492, 'Laden'), -- Savegame_Load
(1, 493, 'Neues Spiel'), -- Savegame_New
(1, 494, 'Löschen'), -- Savegame_Delete
(1, 495, 'Frei'), -- Savegame_Free
(1, 496, 'Willst du wirklich gehen?'), -- Quit_Really
(1, 497, 'Ja, gehen'), -- Quit_ReallyYes
(1, 498, 'Nein, bleiben'), -- Quit_ReallyNo
(1, 499, 'Filter'), -- MultiplayerMenu_Lobby_Filter
(1, 500, 'Filter zurücksetzen'), -- MultiplayerMenu_Lobby_FilterReset
(1, 501, 'Falsches Passwort.'), -- MultiplayerMenu_Lobby_WrongPassword
(1, 502, 'Verbindung verloren.'), -- Multiplayer_ConnectionLost
(1, 503, 'Verbinde...'), -- Multiplayer_Connecting
(1, 504, 'Teile Torvalen mit deinem Partner'), -- Help_ShareTorvalen
(1, 505, 'Entwicklerteam'), -- Credits_DevelopmentTeam
(1, 506, 'OK'), -- Common_Ok
(1, 507, 'Ausrüsten'), -- Shop_SwitchItem
(1, 508, 'Abspann'), -- CutsceneName_Outro
(1, 509, 'Der große Plan'), -- CutsceneName_Masterplan
(1, 510, 'Torvalen teilen'), -- Input_ShareTorvalen_NoBreak
(1, 511, 'Hauptmenü'), -- MainMenu_Title
(1, 512, 'Einladen'), -- MultiplayerMenu_Lobby_Invite
(1, 513, 'Bestenliste'), -- MainMenu_Highscore
(1, 514, 'Noch keine Einträge.'), -- Highscore_NoEntries
(1, 515, 'Die Bestenliste konnte nicht geladen werden.'), -- Highscore_LoadFailed
(1, 516, '-'), -- reserved
(1, 517, '-'), -- reserved
(1, 518, '-'), -- reserved
(1, 519, '-'), -- reserved
(1, 520, '-'), -- reserved
(1, 521, '-'), -- reserved
(1, 522, '-'), -- reserved
(1, 523, 'Zum Starten drücken'), -- StartScreen_PressToStart
(1, 524, 'Vertrieb'), -- credits section title
(1, 525, 'Ausführende Produzenten'), -- credits section title
(1, 526, 'Produktion'), -- credits section title
(1, 527, 'Marketing'), -- credits section title
(1, 528, 'Öffentlichkeitsarbeit'), -- credits section title
(1, 529, 'Community'), -- credits section title
(1, 530, 'Lokalisierung'), -- credits section title
(1, 531, 'Qualitätssicherung'), -- credits section title
(1, 532, 'Geschäftsentwicklung'), -- credits section title
(1, 533, 'Recht'), -- credits section title
(1, 534, 'Online-Dienste'), -- credits section title
(1, 535, 'Technischer Support'); -- credits section title
