-- Cut-scenes. The intro plays inside the starting level; the outro scene is
-- loaded when a script ends the story, so it runs before no level.
INSERT INTO inventory_cutscene (id, relativeFilename, descriptionStringID_id, runBeforeLevel_id, runAfterLevel_id) VALUES
(1, 'levels/cutscene_racingtub.vscene', 318, 12, NULL),  -- CutsceneName_Racingtub, before the castle
(2, 'levels/cutscene_masterplan.vscene', 509, 23, NULL), -- CutsceneName_Masterplan, before the underground
(3, 'levels/cutscene_outro.vscene', 508, NULL, NULL);    -- CutsceneName_Outro
