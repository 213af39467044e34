-- Languages without a translation of their own (3 to 8) show the English
-- texts, so that choosing one of them in the options never leaves the menus
-- empty. Only the name of the language itself (string id 490, shown as the
-- current language in the options) is their own.
INSERT INTO stavel_localizedstring (language_id, stringIdentifier_id, localizedString)
SELECT stavel_language.id, english.stringIdentifier_id, english.localizedString
FROM stavel_language
JOIN stavel_localizedstring AS english ON english.language_id = 2
WHERE stavel_language.id BETWEEN 3 AND 8 AND english.stringIdentifier_id <> 490;

INSERT INTO stavel_localizedstring (language_id, stringIdentifier_id, localizedString) VALUES
(3, 490, 'Italiano'),
(4, 490, 'Français'),
(5, 490, 'Español'),
(6, 490, 'Русский'),
(7, 490, 'Čeština'),
(8, 490, 'Polski');
