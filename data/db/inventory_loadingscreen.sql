-- Loading screens: background pictures "textures/gui/loadingscreen/loadingscreen_<topic>.dds"
-- (1920 x 1080) with tips. Tip positions are reference pixels from the top
-- left; tips are wrapped at 930 pixels. Each tip ends above the continue
-- button (from y 972) in English and German at 1280 x 720 and 1920 x 1080,
-- where a line takes about 80 and 75 reference pixels.
INSERT INTO inventory_loadingscreen (id, backgroundImage) VALUES
(1, 'textures/gui/loadingscreen/loadingscreen_torvalen.dds'),
(2, 'textures/gui/loadingscreen/loadingscreen_driving.dds'),
(3, 'textures/gui/loadingscreen/loadingscreen_wellnessdrink.dds'),
(4, 'textures/gui/loadingscreen/loadingscreen_suckers.dds'),
(5, 'textures/gui/loadingscreen/loadingscreen_spa.dds'),
(6, 'textures/gui/loadingscreen/loadingscreen_characters.dds');

-- alignment: 0 left, 1 centred, 2 right
INSERT INTO inventory_loadingscreentext (id, descriptionStringID_id, posX, posY, alignment) VALUES
(1, 363, 120, 620, 0),  -- Loadingscreen_Torvalen
(2, 364, 120, 320, 0),  -- Loadingscreen_Autofire
(3, 365, 120, 660, 0),  -- Loadingscreen_DashBoost
(4, 366, 120, 620, 0),  -- Loadingscreen_Wellnessdrink
(5, 367, 120, 320, 0),  -- Loadingscreen_Enemies
(6, 368, 120, 660, 0),  -- Loadingscreen_Sucker
(7, 469, 120, 320, 0),  -- LoadingScreen_Spatanks
(8, 470, 120, 660, 0),  -- LoadingScreen_Scrubber
(9, 471, 960, 800, 1);  -- LoadingScreen_Characters

INSERT INTO inventory_loadingscreen_texts (loadingscreen_id, loadingscreentext_id) VALUES
(1, 1),
(2, 2),
(2, 3),
(3, 4),
(4, 5),
(4, 6),
(5, 7),
(5, 8),
(6, 9);
