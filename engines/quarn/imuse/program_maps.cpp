// The MT-32's factory tones and the General MIDI programs, each mapped to the nearest sound of
// the other set. Chosen by ear from the two instrument lists; 128 means the other device has
// nothing near, and a channel given it stays silent rather than play a wrong instrument.
#include "engines/quarn/imuse/imuse_internal.h"

namespace Quarn {

namespace {

const byte kNoEquivalent = 128;

const byte kMt32ToGm[128] = {
    0,   // AcouPiano1 -> Acoustic Grand Piano
    1,   // AcouPiano2 -> Bright Acoustic Piano
    0,   // AcouPiano3 -> Acoustic Grand Piano
    4,   // ElecPiano1 -> Electric Piano 1
    5,   // ElecPiano2 -> Electric Piano 2
    4,   // ElecPiano3 -> Electric Piano 1
    2,   // ElecPiano4 -> Electric Grand Piano
    3,   // Honkytonk -> Honky-tonk Piano
    16,  // ElecOrg1 -> Drawbar Organ
    17,  // ElecOrg2 -> Percussive Organ
    18,  // ElecOrg3 -> Rock Organ
    16,  // ElecOrg4 -> Drawbar Organ
    19,  // PipeOrg1 -> Church Organ
    19,  // PipeOrg2 -> Church Organ
    20,  // PipeOrg3 -> Reed Organ
    21,  // Accordion -> Accordion
    6,   // Harpsi1 -> Harpsichord
    6,   // Harpsi2 -> Harpsichord
    6,   // Harpsi3 -> Harpsichord
    7,   // Clavi1 -> Clavinet
    7,   // Clavi2 -> Clavinet
    7,   // Clavi3 -> Clavinet
    8,   // Celesta1 -> Celesta
    8,   // Celesta2 -> Celesta
    62,  // SynBrass1 -> Synth Brass 1
    63,  // SynBrass2 -> Synth Brass 2
    62,  // SynBrass3 -> Synth Brass 1
    63,  // SynBrass4 -> Synth Brass 2
    38,  // SynBass1 -> Synth Bass 1
    39,  // SynBass2 -> Synth Bass 2
    38,  // SynBass3 -> Synth Bass 1
    39,  // SynBass4 -> Synth Bass 2
    88,  // Fantasy -> Pad 1 (new age)
    90,  // HarmoPan -> Pad 3 (polysynth)
    52,  // Chorale -> Choir Aahs
    92,  // Glasses -> Pad 5 (bowed)
    97,  // Soundtrack -> FX 2 (soundtrack)
    99,  // Atmosphere -> FX 4 (atmosphere)
    89,  // WarmBell -> Pad 2 (warm)
    85,  // FunnyVox -> Lead 6 (voice)
    98,  // EchoBell -> FX 3 (crystal)
    96,  // IceRain -> FX 1 (rain)
    68,  // Oboe2001 -> Oboe
    102, // EchoPan -> FX 7 (echoes)
    81,  // DoctorSolo -> Lead 2 (sawtooth)
    10,  // SchoolDaze -> Music Box
    91,  // BellSinger -> Pad 4 (choir)
    80,  // SquareWave -> Lead 1 (square)
    48,  // StrSect1 -> String Ensemble 1
    49,  // StrSect2 -> String Ensemble 2
    48,  // StrSect3 -> String Ensemble 1
    45,  // Pizzicato -> Pizzicato Strings
    40,  // Violin1 -> Violin
    40,  // Violin2 -> Violin
    42,  // Cello1 -> Cello
    42,  // Cello2 -> Cello
    43,  // Contrabass -> Contrabass
    46,  // Harp1 -> Orchestral Harp
    46,  // Harp2 -> Orchestral Harp
    24,  // Guitar1 -> Acoustic Guitar (nylon)
    25,  // Guitar2 -> Acoustic Guitar (steel)
    26,  // ElecGtr1 -> Electric Guitar (jazz)
    27,  // ElecGtr2 -> Electric Guitar (clean)
    104, // Sitar -> Sitar
    32,  // AcouBass1 -> Acoustic Bass
    32,  // AcouBass2 -> Acoustic Bass
    33,  // ElecBass1 -> Electric Bass (finger)
    34,  // ElecBass2 -> Electric Bass (pick)
    36,  // SlapBass1 -> Slap Bass 1
    37,  // SlapBass2 -> Slap Bass 2
    35,  // Fretless1 -> Fretless Bass
    35,  // Fretless2 -> Fretless Bass
    73,  // Flute1 -> Flute
    73,  // Flute2 -> Flute
    72,  // Piccolo1 -> Piccolo
    72,  // Piccolo2 -> Piccolo
    74,  // Recorder -> Recorder
    75,  // PanPipes -> Pan Flute
    64,  // Sax1 -> Soprano Sax
    65,  // Sax2 -> Alto Sax
    66,  // Sax3 -> Tenor Sax
    67,  // Sax4 -> Baritone Sax
    71,  // Clarinet1 -> Clarinet
    71,  // Clarinet2 -> Clarinet
    68,  // Oboe -> Oboe
    69,  // EnglHorn -> English Horn
    70,  // Bassoon -> Bassoon
    22,  // Harmonica -> Harmonica
    56,  // Trumpet1 -> Trumpet
    56,  // Trumpet2 -> Trumpet
    57,  // Trombone1 -> Trombone
    57,  // Trombone2 -> Trombone
    60,  // FrHorn1 -> French Horn
    60,  // FrHorn2 -> French Horn
    58,  // Tuba -> Tuba
    61,  // BrsSect1 -> Brass Section
    61,  // BrsSect2 -> Brass Section
    11,  // Vibe1 -> Vibraphone
    11,  // Vibe2 -> Vibraphone
    98,  // SynMallet -> FX 3 (crystal)
    112, // WindBell -> Tinkle Bell
    9,   // Glock -> Glockenspiel
    14,  // TubeBell -> Tubular Bells
    13,  // Xylophone -> Xylophone
    12,  // Marimba -> Marimba
    107, // Koto -> Koto
    111, // Sho -> Shanai
    77,  // Shakuhachi -> Shakuhachi
    78,  // Whistle1 -> Whistle
    78,  // Whistle2 -> Whistle
    76,  // BottleBlow -> Blown Bottle
    75,  // BreathPipe -> Pan Flute
    47,  // Timpani -> Timpani
    117, // MelodicTom -> Melodic Tom
    118, // DeepSnare -> Synth Drum
    118, // ElecPerc1 -> Synth Drum
    118, // ElecPerc2 -> Synth Drum
    116, // Taiko -> Taiko Drum
    115, // TaikoRim -> Woodblock
    119, // Cymbal -> Reverse Cymbal
    115, // Castanets -> Woodblock
    112, // Triangle -> Tinkle Bell
    55,  // OrchHit -> Orchestra Hit
    124, // Telephone -> Telephone Ring
    123, // BirdTweet -> Bird Tweet
    87,  // OneNoteJam -> Lead 8 (bass + lead)
    98,  // WaterBell -> FX 3 (crystal)
    108, // JungleTune -> Kalimba
};

const byte kGmToMt32[128] = {
    0,             // Acoustic Grand Piano -> AcouPiano1
    1,             // Bright Acoustic Piano -> AcouPiano2
    2,             // Electric Grand Piano -> AcouPiano3
    7,             // Honky-tonk Piano -> Honkytonk
    3,             // Electric Piano 1 -> ElecPiano1
    4,             // Electric Piano 2 -> ElecPiano2
    16,            // Harpsichord -> Harpsi1
    19,            // Clavinet -> Clavi1
    22,            // Celesta -> Celesta1
    101,           // Glockenspiel -> Glock
    101,           // Music Box -> Glock
    97,            // Vibraphone -> Vibe1
    104,           // Marimba -> Marimba
    103,           // Xylophone -> Xylophone
    102,           // Tubular Bells -> TubeBell
    105,           // Dulcimer -> Koto
    8,             // Drawbar Organ -> ElecOrg1
    9,             // Percussive Organ -> ElecOrg2
    10,            // Rock Organ -> ElecOrg3
    12,            // Church Organ -> PipeOrg1
    14,            // Reed Organ -> PipeOrg3
    15,            // Accordion -> Accordion
    87,            // Harmonica -> Harmonica
    15,            // Tango Accordion -> Accordion
    59,            // Acoustic Guitar (nylon) -> Guitar1
    60,            // Acoustic Guitar (steel) -> Guitar2
    61,            // Electric Guitar (jazz) -> ElecGtr1
    62,            // Electric Guitar (clean) -> ElecGtr2
    62,            // Electric Guitar (muted) -> ElecGtr2
    62,            // Overdriven Guitar -> ElecGtr2
    62,            // Distortion Guitar -> ElecGtr2
    60,            // Guitar Harmonics -> Guitar2
    64,            // Acoustic Bass -> AcouBass1
    66,            // Electric Bass (finger) -> ElecBass1
    67,            // Electric Bass (pick) -> ElecBass2
    70,            // Fretless Bass -> Fretless1
    68,            // Slap Bass 1 -> SlapBass1
    69,            // Slap Bass 2 -> SlapBass2
    28,            // Synth Bass 1 -> SynBass1
    29,            // Synth Bass 2 -> SynBass2
    52,            // Violin -> Violin1
    53,            // Viola -> Violin2
    54,            // Cello -> Cello1
    56,            // Contrabass -> Contrabass
    49,            // Tremolo Strings -> StrSect2
    51,            // Pizzicato Strings -> Pizzicato
    57,            // Orchestral Harp -> Harp1
    112,           // Timpani -> Timpani
    48,            // String Ensemble 1 -> StrSect1
    49,            // String Ensemble 2 -> StrSect2
    50,            // Synth Strings 1 -> StrSect3
    50,            // Synth Strings 2 -> StrSect3
    34,            // Choir Aahs -> Chorale
    34,            // Voice Oohs -> Chorale
    34,            // Synth Voice -> Chorale
    122,           // Orchestra Hit -> OrchHit
    88,            // Trumpet -> Trumpet1
    90,            // Trombone -> Trombone1
    94,            // Tuba -> Tuba
    89,            // Muted Trumpet -> Trumpet2
    92,            // French Horn -> FrHorn1
    95,            // Brass Section -> BrsSect1
    24,            // Synth Brass 1 -> SynBrass1
    25,            // Synth Brass 2 -> SynBrass2
    78,            // Soprano Sax -> Sax1
    79,            // Alto Sax -> Sax2
    80,            // Tenor Sax -> Sax3
    81,            // Baritone Sax -> Sax4
    84,            // Oboe -> Oboe
    85,            // English Horn -> EnglHorn
    86,            // Bassoon -> Bassoon
    82,            // Clarinet -> Clarinet1
    74,            // Piccolo -> Piccolo1
    72,            // Flute -> Flute1
    76,            // Recorder -> Recorder
    77,            // Pan Flute -> PanPipes
    110,           // Blown Bottle -> BottleBlow
    107,           // Shakuhachi -> Shakuhachi
    108,           // Whistle -> Whistle1
    109,           // Ocarina -> Whistle2
    47,            // Lead 1 (square) -> SquareWave
    44,            // Lead 2 (sawtooth) -> DoctorSolo
    73,            // Lead 3 (calliope) -> Flute2
    42,            // Lead 4 (chiff) -> Oboe2001
    62,            // Lead 5 (charang) -> ElecGtr2
    39,            // Lead 6 (voice) -> FunnyVox
    44,            // Lead 7 (fifths) -> DoctorSolo
    28,            // Lead 8 (bass + lead) -> SynBass1
    32,            // Pad 1 (new age) -> Fantasy
    38,            // Pad 2 (warm) -> WarmBell
    26,            // Pad 3 (polysynth) -> SynBrass3
    34,            // Pad 4 (choir) -> Chorale
    35,            // Pad 5 (bowed) -> Glasses
    40,            // Pad 6 (metallic) -> EchoBell
    46,            // Pad 7 (halo) -> BellSinger
    43,            // Pad 8 (sweep) -> EchoPan
    41,            // FX 1 (rain) -> IceRain
    36,            // FX 2 (soundtrack) -> Soundtrack
    126,           // FX 3 (crystal) -> WaterBell
    37,            // FX 4 (atmosphere) -> Atmosphere
    33,            // FX 5 (brightness) -> HarmoPan
    39,            // FX 6 (goblins) -> FunnyVox
    43,            // FX 7 (echoes) -> EchoPan
    42,            // FX 8 (sci-fi) -> Oboe2001
    63,            // Sitar -> Sitar
    60,            // Banjo -> Guitar2
    105,           // Shamisen -> Koto
    105,           // Koto -> Koto
    104,           // Kalimba -> Marimba
    84,            // Bag pipe -> Oboe
    52,            // Fiddle -> Violin1
    84,            // Shanai -> Oboe
    100,           // Tinkle Bell -> WindBell
    115,           // Agogo -> ElecPerc1
    99,            // Steel Drums -> SynMallet
    118,           // Woodblock -> TaikoRim
    117,           // Taiko Drum -> Taiko
    113,           // Melodic Tom -> MelodicTom
    115,           // Synth Drum -> ElecPerc1
    119,           // Reverse Cymbal -> Cymbal
    kNoEquivalent, // Guitar Fret Noise
    111,           // Breath Noise -> BreathPipe
    kNoEquivalent, // Seashore
    124,           // Bird Tweet -> BirdTweet
    123,           // Telephone Ring -> Telephone
    kNoEquivalent, // Helicopter
    kNoEquivalent, // Applause
    kNoEquivalent, // Gunshot
};

} // namespace

byte imuseMt32ToGm(byte program) {
	return program < 128 ? kMt32ToGm[program] : kNoEquivalent;
}

byte imuseGmToMt32(byte program) {
	return program < 128 ? kGmToMt32[program] : kNoEquivalent;
}

} // namespace Quarn
