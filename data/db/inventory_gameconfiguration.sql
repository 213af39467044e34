-- The story starts with the first level of the riverbed.
INSERT INTO inventory_gameconfiguration (id, startingLevel_id) VALUES
(1, 1);
