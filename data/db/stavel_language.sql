-- The nine languages. The code is what the settings file stores; language 0
-- is "no language"; its code is no two-letter language code, so a setting
-- never selects it.
INSERT INTO stavel_language (id, languageCode) VALUES
(0, 'none'),
(1, 'de'),
(2, 'en'),
(3, 'it'),
(4, 'fr'),
(5, 'es'),
(6, 'ru'),
(7, 'cs'),
(8, 'pl');
