#!/usr/bin/python3
# Writes engines/quarn/dialogs/gui_string_tables.cpp: the built-in texts of the games' own menus
# and prompts, in the bytes the games keep them in (code page 437 for the Latin alphabet, 866
# for Russian, Shift-JIS for Japanese), converted here with glibc's iconv.
#   devtools/make-gui-strings.py > engines/quarn/dialogs/gui_string_tables.cpp
import subprocess
import sys

LANGUAGE_ROWS = [
    ('kEnglishStrings', 'CP437', [
        "Insert Disk %c and Press Button to Continue.",
        "Unable to Find %s, (%c%d) Press Button.",
        "Error reading disk %c, (%c%d) Press Button.",
        "Game paused, press SPACE to continue.  ",
        "Are you sure you want to restart? (y/n)y",
        "Are you sure you want to quit? (y/n)y"]),
    ('kFrenchStrings', 'CP437', [
        "Ins[rez le disque n. Appuyez sur ENTER.",
        "Incapable de trouver la fiche nn.lfl.   Appuyez sur ENTER.",
        "ERREUR. Appuyez sur une touche pour     essayer < nouveau.",
        "PAUSE-Appuyez sur SPACE pour continuer.",
        "Etes-vous s~r de vouloir recommencer?   (o/n)o",
        "Etes-vous s~r de vouloir quitter ? (o/n)o"]),
    ('kGermanStrings', 'CP437', [
        "Diskette n einlegen.  Bet\\tige EINGABE.",
        "Datei nn.lfl nicht gefunden. EINGABE.",
        "ERROR. Bet\\tigen Sie eine Taste.",
        "PAUSE - Zum Spielen Leertaste dr[cken. ",
        "Wollen Sie neu starten? (j/n)j",
        "Wollen Sie wirklich beenden? (j/n)j"]),
    ('kItalianStrings', 'CP437', [
        "Inserisci il Disk n. Premi ENTER.",
        "Non trovato il file nn.lfl. Premi ENTER.",
        "ERROR READING %d type %d",
        "PAUSA - Premere SPAZIO per continuare.",
        "Sei sicuro di voler ricominciare? (s/n)s",
        "Sei sicuro di voler uscire? (s/n)s"]),
    ('kSpanishStrings', 'CP437', [
        "Introduce el disco %c y pulsa un botón para continuar.",
        "No se ha podido encontrar %s, (%c%d). Pulsa un botón.",
        "Error al leer el disco %c, (%c%d). Pulsa un botón.",
        "Partida en pausa. Pulsa Espacio para continuar.",
        "¿Seguro que quieres reiniciar?  (S/N)S",
        "¿Seguro que quieres salir?  (S/N)S"]),
    ('kRussianStrings', 'CP866', [
        "Вставьте диск %c и нажмите клавишу, чтобы продолжить.",
        "Не удалось найти %s, (%c%d) Нажмите клавишу.",
        "Ошибка чтения диска %c, (%c%d) Нажмите клавишу.",
        "Игра приостановлена.  Для продолжения нажмите пробел.",
        "Вы уверены, что хотите начать снова?  (Y/N)Y",
        "Вы уверены, что хотите выйти?  (Y/N)Y"]),
    ('kSwedishStrings', 'CP437', [
        "Mata in skivan %c och tryck på knappen för att fortsätta.",
        "Kunde inte hitta %s, (%c%d) tryck på knappen.",
        "Fel vid inläsning av skivan %c, (%c%d) tryck på knappen.",
        "Spelet pausat. Tryck MELLANSLAG för att fortsätta.",
        "Är du säker på att du vill starta om? (J/N)J",
        "Är du säker på att du vill avsluta? (J/N)J"]),
    ('kCatalanStrings', 'CP437', [
        "Insereix el disc n. Prem ENTER.",
        "No es troba l'arxiu nn.lfl. Prem ENTER.",
        "ERROR. Prem una tecla per reintentar.",
        "Joc en pausa. Prem ESPAI per continuar.",
        "Segur que vols reiniciar? (S o N)S",
        "Segur que vols sortir? (S o N)S"]),
]

STR_MAP2 = [
    (7, "Save"), (8, "Load"), (9, "Play"), (10, "Cancel"), (11, "Quit"), (12, "OK"),
    (13, "Insert save/load game disk"), (14, "You must enter a name"),
    (15, "The game was NOT saved (disk full?)"), (16, "The game was NOT loaded"),
    (17, "Saving '%s'"), (18, "Loading '%s'"), (19, "Name your SAVE game"),
    (20, "Select a game to LOAD"), (28, "Game title)"), (0, "Voice Only"), (0, "Voice and Text"),
    (0, "Text Display Only"), (0, "Text Speed   Slow  ==========  Fast"),
    (0, "Roland Volume    Low  =========  High"), (0, "Heap %dK"), (0, "Snap Scroll On"),
    (0, "Snap Scroll Off"), (0, "Screen reposition instantly"), (0, "Screen reposition by Scrolling"),
    (0, "Horizontal Screen Snap"), (0, "Horizontal Screen Scroll"), (0, "Recalibrating Joystick"),
    (0, "Mouse Mode"), (0, "Mouse On"), (0, "Mouse Off"), (0, "Joystick On"), (0, "Joystick Off"),
    (0, "Sounds On"), (0, "Sounds Off"), (0, "VGA Graphics"), (0, "EGA Graphics"), (0, "CGA Graphics"),
    (0, "Hercules Graphics"), (0, "TANDY Graphics"),
]

TENTACLE_ROWS = [
    ('kTentacleEnglish', ["Text Speed", "Display Text", "Music", "Voice", "Sfx", "disabled"]),
    ('kTentacleFrench', ["Vitesse Txt", "Affich. texte", "Musique", "Voix", "Effets son.", "off"]),
    ('kTentacleGerman', ["Textfluß", "Textanzeige", "Musik", "Sprache", "Sfx", "ausgeschaltet"]),
    ('kTentacleItalian', ["Velocità", "MostraTesto", "Musica", "Voce", "Sonoro", "disabil."]),
    ('kTentacleSpanish', ["Veloc. Texto", "Ver Texto", "Música", "Voz", "Sfx", "inválido"]),
]

V3_QUIT = [
    ('kV3QuitEnglish', 'CP437', "Are you sure you want to quit? (Y/N)Y"),
    ('kV3QuitFrench', 'CP437', "Etes vous sûr de vouloir quitter (O/N)O"),
    ('kV3QuitGerman', 'CP437', "Wollen Sie wirklich aufhören? (J/N)J"),
    ('kV3QuitItalian', 'CP437', "Sei sicuro di voler uscire? (S/N)S"),
    ('kV3QuitSpanish', 'CP437', "¿Estás seguro de querer abandonar? (S/N)S"),
    ('kV3QuitRussian', 'CP437', "(Y/N)Y"),
    ('kV3QuitSwedish', 'CP437', "(Y/N)Y"),
    ('kV3QuitJapanese', 'SHIFT_JIS', "本当に終了してもいいですか？  (Y/N)Y"),
    ('kV3QuitCatalan', 'CP437', "Segur que vols sortir? (S/N)S"),
]

ZAK_ITALIAN = [(4, "PAUSE - Premere SPACE per continuare."), (5, "Sei sicuro che vuoi ricominciare? (s/n)s")]

V6 = [
    (90, "Insert Disk %c and Press Button to Continue."), (91, "Unable to Find %s, (%c%d) Press Button."),
    (92, "Error reading disk %c, (%c%d) Press Button."), (93, "Game Paused.  Press SPACE to Continue."),
    (94, "Are you sure you want to restart?  (Y/N)Y"), (95, "Are you sure you want to quit?  (Y/N)Y"),
    (96, "Save"), (97, "Load"), (98, "Play"), (99, "Cancel"), (100, "Quit"), (101, "OK"),
    (102, "Insert save/load game disk"), (103, "You must enter a name"),
    (104, "The game was NOT saved (disk full?)"), (105, "The game was NOT loaded"), (106, "Saving '%s'"),
    (107, "Loading '%s'"), (108, "Name your SAVE game"), (109, "Select a game to LOAD"),
    (117, "How may I serve you?"), (80, "Text Speed"), (81, "Display Text"), (113, "Music"), (114, "Voice"),
    (115, "Sfx"), (116, "disabled"), (0, "Voice Only"), (0, "Voice and Text"), (0, "Text Display Only"),
    (0, "Text Speed   Slow  ==========  Fast"), (0, "Music Volume    Low  =========  High"),
    (0, "Voice Volume    Low  =========  High"), (0, "SFX Volume    Low  =========  High"), (0, "Heap %dK"),
    (0, "Recalibrating Joystick"), (0, "Joystick Mode"), (0, "Mouse Mode"), (0, "Heap %dK, ems %dK"),
]


def encode(text, codepage):
    data = subprocess.run(['iconv', '-f', 'UTF-8', '-t', codepage], input=text.encode('utf-8'),
                          stdout=subprocess.PIPE, check=True).stdout
    if len(data) > 79:
        sys.exit('too long for an entry: ' + text)
    return data


def literal(data):
    out = ''
    for b in data:
        if b == 0x22 or b == 0x5C:
            out += '\\' + chr(b)
        elif 0x20 <= b < 0x7F:
            out += chr(b)
        else:
            out += '\\%03o' % b
    return '"' + out + '"'


def entry(num, text, codepage='CP437'):
    line = '    {%d, %s},' % (num, literal(encode(text, codepage)))
    # The text as written, where the bytes alone do not show it.
    return line + ' // ' + text.strip() if any(ord(c) > 126 for c in text) else line


def main():
    w = sys.stdout.write
    w('// clang-format off\n')
    w('// Generated by devtools/make-gui-strings.py: edit that script, not this file.\n')
    w('#include "engines/quarn/dialogs/gui_strings.h"\n\nnamespace Quarn {\n\n')
    for name, codepage, texts in LANGUAGE_ROWS:
        w('const ResString %s[6] = {\n' % name)
        for i, text in enumerate(texts):
            w(entry(i + 1, text, codepage) + '\n')
        w('};\n\n')
    w('const ResString strMap2[40] = {\n')
    for num, text in STR_MAP2:
        w(entry(num, text) + '\n')
    w('};\n\n')
    for name, texts in TENTACLE_ROWS:
        w('const ResString %s[6] = {\n' % name)
        for text in texts:
            w(entry(0, text) + '\n')
        w('};\n\n')
    for name, codepage, text in V3_QUIT:
        w('const ResString %s = {0, %s};\n' % (name, literal(encode(text, codepage))))
    w('\nconst ResString kZakItalianStrings[2] = {\n')
    for num, text in ZAK_ITALIAN:
        w(entry(num, text) + '\n')
    w('};\n\n')
    w('const ResString string_map_table_v6[39] = {\n')
    for num, text in V6:
        w(entry(num, text) + '\n')
    w('};\n\n} // namespace Quarn\n')


main()
