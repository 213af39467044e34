-- The three acts and the string ids of their names.
INSERT INTO inventory_act (id, descriptionStringID_id) VALUES
(1, 273), -- Levels_Act1: the riverbed
(2, 274), -- Levels_Act2: the castle
(3, 275); -- Levels_Act3: the underground
