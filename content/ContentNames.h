#pragma once
// Every name by which the game finds its content: textures, fonts, sounds, songs, levels and data files.
// The content tools make exactly these files and the game loads them by these names, so the two never
// drift apart. A texture, sound or font name is a content-cache name (relative to the shared folder,
// without file type); a level, settings or data name is a path from the bundle root (the working folder).
//
// Bundle layout made by the build (bundle root = build/content):
//   Content/Shared/<texture>.png, <texture>@2x.png, <texture>~hd.png   every texture, three sizes
//   Content/Shared/Sfx/<sound>.wav, Content/Shared/Music/<song>.wav     found by the audio manager
//   Content/Shared/Fonts/<font>_fontpage(.png|@2x.png) + _fontmetrics(.bfont|@2x.bfont)
//   Content/Shared/Glyphs/digit_N, Content/Shared/Signs/sign_C           the glyph font's two folders
//   Content/Data/*.xml                                                   tables and catalogues
//   Levels/wW-L/{terrain,assets,items,particles,camera}.xml              one folder per level
//   Levels/wW-L/settings.xml, Levels/wW-L/steps.xml                      per-level settings, step list
//   Levels/wW-L_background.xml                                           the level's gradient file
#include <string>

namespace ZellCore::ContentNames {

// ---- Levels ----------------------------------------------------------------------------------------
inline constexpr int WorldCount = 4;
inline constexpr int LevelsPerWorld = 15;
inline constexpr const char* LevelPathPrefix = "Levels/";  // level path = prefix + level name
inline constexpr const char* LevelPrefix = "w";            // level name = "w" + world + "-" + level
inline constexpr const char* LevelSeparator = "-";         // separator A of the level name
inline constexpr const char* LevelIdSeparator = "_";       // separator B: analytics id "w1_5"
inline constexpr const char* ArgumentSeparator = " ";      // screen argument "1 5"
// Scenes of the menu screens (level names, without the path prefix).
inline constexpr const char* TitleScene = "Title";
inline constexpr const char* WorldSelectScene = "WorldSelect";
inline constexpr const char* InfoScene = "Info";
inline constexpr const char* LinksScene = "Links";
inline constexpr const char* BackdropScene = "Backdrop";
inline constexpr const char* StartupScene = "Startup";
// Each world's level list scrolls over a background scene of its own: prefix + world number + suffix.
inline constexpr const char* LevelListScenePrefix = "World";
inline constexpr const char* LevelListSceneSuffix = "LevelList";
inline constexpr const char* ShopScene = "Shop";

inline std::string LevelName(int world, int level) {
    std::string name(LevelPrefix);
    return name.append(std::to_string(world)).append(LevelSeparator).append(std::to_string(level));
}
// The level's id in analytics and in its recorded run's file name: "w1_5".
inline std::string LevelId(int world, int level) {
    std::string id(LevelPrefix);
    return id.append(std::to_string(world)).append(LevelIdSeparator).append(std::to_string(level));
}
inline std::string LevelPath(int world, int level) { return std::string(LevelPathPrefix).append(LevelName(world, level)); }
inline std::string LevelListScene(const std::string& world) { return LevelListScenePrefix + world + LevelListSceneSuffix; }

// Per-level settings: level path + suffix; elements read in this order.
inline constexpr const char* SettingsSuffix = "/settings.xml";
inline constexpr const char* SettingsElement = "settings";
inline constexpr const char* SettingsStartElement = "start";    // "{X:2700 Y:300}", display units
inline constexpr const char* SettingsFinishElement = "finish";  // vector; only X is used
inline constexpr const char* SettingsTimeElement = "time";      // reference time, seconds
inline constexpr float SettingsStartOffsetX = 2500.0f;          // the screen subtracts this from start
// Step-by-step overlay: level path + suffix; one step element per picture, its text the picture name
// after the prefix.
inline constexpr const char* StepsSuffix = "/steps.xml";
inline constexpr const char* StepsSeenSuffix = "_steps_seen";
inline constexpr const char* StepElement = "step";
inline constexpr const char* StepPicturePrefix = "Steps/";
inline constexpr const char* StepBackground = "Steps/background";
inline constexpr const char* StepNextButton = "Steps/next";

// ---- Data files ------------------------------------------------------------------------------------
inline constexpr const char* AchievementTableFile = "Content/Data/achievements.xml";  // 29 characters
inline constexpr const char* AchievementElement = "achievement";  // attributes below
inline constexpr const char* AchievementKeyAttribute = "id";
inline constexpr const char* AchievementNameAttribute = "name";
inline constexpr const char* AchievementDescriptionAttribute = "description";
inline constexpr const char* AchievementTargetAttribute = "progress";
inline constexpr const char* AchievementIdPrefix = "com.zellgames.zell.medal";
inline constexpr const char* CatalogueItemElement = "item";  // attributes id, title, description, price
inline constexpr const char* WheelCatalogueFile = "Content/Data/wheels.xml";    // looks A
inline constexpr const char* ThrustCatalogueFile = "Content/Data/thrusters.xml";  // looks B
inline constexpr const char* CheatCatalogueFile = "Content/Data/cheats.xml";
inline constexpr const char* CheatPlaceholderTitle = "-";
inline constexpr int LookCount = 8;  // ids 0 .. 7 in each appearance catalogue; 0 is owned from the start
inline constexpr int UnlockPrice = 300;

// ---- Racer -----------------------------------------------------------------------------------------
// Sheets: idle 1 x 1, ground 5 x 5 (24 frames), hold 6 x 4, air 6 x 4; frames 48 x 72 (tablet pixels).
inline constexpr const char* RacerIdleSheet = "Race/Racer/idle";
inline constexpr const char* RacerGroundSheet = "Race/Racer/ground";
inline constexpr const char* RacerHoldSheet = "Race/Racer/hold";
inline constexpr const char* RacerAirSheet = "Race/Racer/air";
inline constexpr int RacerFrameWidth = 48, RacerFrameHeight = 72;
inline constexpr const char* RacerWheelPrefix = "Race/Racer/wheel";      // + look A
inline constexpr const char* RacerThrustPrefix = "Race/Racer/thrust";   // + look B, 3 frames
inline constexpr const char* RacerCrashParticle = "Race/Racer/crash";
// Parts switched on by powers: A is a sprite with a 5 x 2 animation sheet, B and C single sprites.
inline constexpr const char* RacerPartA = "Race/Racer/parta";
inline constexpr const char* RacerPartASheet = "Race/Racer/parta_anim";
inline constexpr const char* RacerPartB = "Race/Racer/partb";
inline constexpr const char* RacerPartC = "Race/Racer/partc";
inline constexpr const char* RacerNameFont = "Race/Racer/namefont";
inline constexpr const char* RacerDust = "Race/Racer/dust";
inline constexpr const char* RacerSpark = "Race/Racer/spark";
inline constexpr const char* RacerTrail = "Race/Racer/trail";
inline constexpr const char* RacerColour = "Race/Racer/colour";
inline constexpr const char* RacerStarIcon = "Race/Racer/star";
inline constexpr const char* PreviewPlatform = "Shop/preview_platform";

// ---- Level objects (kind name, texture) -------------------------------------------------------------
inline constexpr const char* ObjectCollectMarker = "Race/Objects/collect";
inline constexpr const char* ObjectSpinningPickup = "Race/Objects/spinner";
inline constexpr const char* ObjectSparklePickup = "Race/Objects/sparkle";
inline constexpr const char* ObjectSparkleParticle = "Race/Objects/sparkle_particle";
inline constexpr const char* ObjectPickupA = "Race/Objects/pickup_a";
inline constexpr const char* ObjectPickupB = "Race/Objects/pickup_b";
inline constexpr const char* ObjectPickupC = "Race/Objects/pickup_c";
inline constexpr const char* ObjectPickupD = "Race/Objects/pickup_d";
inline constexpr const char* ObjectPickupE = "Race/Objects/pickup_e";
inline constexpr const char* ObjectPulsingPickup = "Race/Objects/pulsar";
inline constexpr const char* ObjectDirectionPickup = "Race/Objects/arrow";
inline constexpr const char* ObjectForceFieldBase = "Race/Objects/field";
inline constexpr const char* ObjectForceFieldRing = "Race/Objects/field_ring";
inline constexpr const char* ObjectSmashBlock = "Race/Objects/smash_block";
inline constexpr const char* ObjectSmashDebris = "Race/Objects/debris";
inline constexpr const char* ObjectBumper = "Race/Objects/bumper";  // BumperA and BumperB
inline constexpr const char* ObjectFloatingBlock = "Race/Objects/float_block";
inline constexpr const char* ObjectAirVent = "Race/Objects/vent";
inline constexpr const char* ObjectAirStream = "Race/Objects/stream";
inline constexpr const char* ObjectCountedObject = "Race/Objects/swing_bar";
inline constexpr const char* ObjectWallSegment = "Race/Objects/wall_segment";
inline constexpr const char* ObjectGapMiddle = "Race/Objects/gate_middle";
// Kind names: the first word of an object record.
inline constexpr const char* KindSpinningPickup = "SpinningPickup";
inline constexpr const char* KindSparklePickup = "SparklePickup";
inline constexpr const char* KindPickupA = "PickupA";
inline constexpr const char* KindPickupB = "PickupB";
inline constexpr const char* KindPickupC = "PickupC";
inline constexpr const char* KindPickupD = "PickupD";
inline constexpr const char* KindPickupE = "PickupE";
inline constexpr const char* KindPulsingPickup = "PulsingPickup";
inline constexpr const char* KindDirectionPickup = "DirectionPickup";
inline constexpr const char* KindForceField = "ForceField";
inline constexpr const char* KindSmashBlock = "SmashBlock";
inline constexpr const char* KindBumperA = "BumperA";
inline constexpr const char* KindBumperB = "BumperB";
inline constexpr const char* KindFloatingBlock = "FloatingBlock";
inline constexpr const char* KindAirVent = "AirVent";
inline constexpr const char* KindCountedObject = "SwingBar";
inline constexpr const char* KindWallColumn = "WallColumn";
inline constexpr const char* KindGapGate = "GapGate";

// ---- Effects -----------------------------------------------------------------------------------------
inline constexpr const char* EffectCarrier = "Race/Effects/carrier";
inline constexpr const char* EffectExhaustPrefix = "Race/Effects/exhaust";  // + look B, 3 frames
inline constexpr const char* EffectBoxA = "SparkleBox";   // particle box kinds of the particle records
inline constexpr const char* EffectBoxB = "TwinkleBox";
inline constexpr const char* EffectBoxC = "LeafBox";
inline constexpr const char* EffectBoxD = "ViewDriftBox";
inline constexpr const char* ParticleLeaf = "Particles/leaf";     // 4-frame strip
inline constexpr const char* ParticleTwinkle = "Particles/twinkle";
inline constexpr const char* ParticleHaze = "Particles/haze";
inline constexpr const char* ParticleSnow = "Particles/snow";
inline constexpr const char* ParticleEmber = "Particles/ember";

// ---- Terrain and scenery, per world (w = 1 .. 4) ------------------------------------------------------
// The asset layer draws a depth's sprites in the order of their names, so the ground's names sort as
// they must be drawn: the deep ground ("ground_deep_wW"), the ground's shade ("ground_wW"), the rocks in
// it ("ground_wW_rocks"), the deep liquid and the liquid ("hazard_deep_wW", "hazard_wW"), the shade down a
// pit's sides ("pitwall_wW"), then the surface strips along the terrain (128 x 112; the surface line 12
// pixels below the top; ice, metal and mud shade down to the world's ground, grass fades out over it), the ends of
// the strips where a surface meets grass ("surface_KIND_wW_grass") and at a pit ("surface_wW_lip..."), and last
// the outline down a pit's sides ("wall_line").
inline constexpr const char* TerrainGround = "Terrain/ground_w";   // + world
inline constexpr const char* TerrainHazard = "Terrain/hazard_w";   // + world; terrain type 2
inline constexpr const char* TerrainSurface = "Terrain/surface_w"; // + world; terrain type 0
inline constexpr const char* TerrainSurfaceIce = "Terrain/surface_ice_w";      // + world; terrain type 1
inline constexpr const char* TerrainSurfaceMetal = "Terrain/surface_metal_w";  // + world; terrain type 3
inline constexpr const char* TerrainSurfaceMud = "Terrain/surface_mud_w";      // + world; terrain type 4
inline constexpr int SurfaceStripWidth = 128, SurfaceStripHeight = 112, SurfaceLine = 12;
// The strip of a segment of ice, metal or mud (its texture name above, with the world) that meets the world's grass
// at its right end (mirrored where the grass is on its left): the surface thins out into the grass towards that end.
inline std::string SurfaceMeetingGrass(const std::string& strip) { return strip + "_grass"; }
// A strip's picture again under a name drawn before every strip's: laid in a hollow, turned half way between the
// two segments, it fills the ground under their outlines between their ends.
inline std::string SurfaceInHollow(const std::string& strip) {
    const std::string prefix = "Terrain/surface_";
    return prefix + "hollow_" + strip.substr(prefix.size());
}
// A grass surface's last segment before a pit's near side, rising by `rise` units (negative: up) over its 100
// units, from its start whole to the pit's corner: the strip clipped along the pit's side, the outline round the
// corner. Drawn turned with the segment, the corner SurfaceLipCorner pixels from its left and SurfaceLine down;
// mirrored for a pit's far side (the first segment there, rising by -rise). One picture for every SurfaceLipStep of rise from
// -SurfaceLipRise to SurfaceLipRise: the nearest stands the side within the outline's width of upright.
inline constexpr int SurfaceLipWidth = 192, SurfaceLipCorner = 128, SurfaceLipStep = 5, SurfaceLipRise = 60;
inline std::string SurfaceLip(int world, int rise) {
    return TerrainSurface + std::to_string(world) + "_lip" + (rise < 0 ? "m" : "p") + std::to_string(rise < 0 ? -rise : rise);
}
// The outline down a pit's sides, centred on the terrain's side: a plain picture of PlainTileSize stretched.
inline constexpr const char* TerrainWallLine = "Terrain/wall_line";
// Over a crest the same outline is laid again over both strips a little way each side of the bend, each piece
// ending at the bend: it closes the outline's inside corner, which the strip laid over the other cuts.
inline constexpr double CrestOutlineLength = 8;
inline constexpr double SurfaceOutlineWidth = 5;  // the surface strips' outline, and so the sides'
inline constexpr int GroundColumnWidth = 16, GroundColumnHeight = 512;
inline constexpr const char* TerrainGroundDeep = "Terrain/ground_deep_w";  // + world
inline constexpr const char* TerrainGroundRocks = "_rocks";                // after TerrainGround + world
inline constexpr const char* TerrainHazardDeep = "Terrain/hazard_deep_w";  // + world
inline constexpr const char* TerrainPitWall = "Terrain/pitwall_w";         // + world
inline constexpr int HazardTileWidth = 128, HazardTileHeight = 256, PitWallWidth = 32, PitWallHeight = 256;
inline constexpr int RocksWidth = 96, RocksHeight = 64, PlainTileSize = 16;
// The far scenery's ridges ("farhills1", "farhills2") repeat every RidgeWidth with no edge of their own; each
// stands on a plain base ("farhills1_base", "farhills2_base") of its lowest shade.
inline constexpr int RidgeWidth = 1024, RidgeHeight = 512;
// Scenery/wW_{farhills1,farhills2,prop_a,prop_b,prop_c,bgcloud1,bgcloud2,fogbank,mistway,sunrays}; the game
// skips the names with "farhills", "bgcloud", "fogbank", "mistway" and "sunrays" on slow devices.
// Sprite sets: SpriteSets/sprite_set_number_N/sprites/{top,inner,...}, below.
inline std::string WorldTexture(const char* folder, int world, const char* name) {
    return std::string(folder).append("/w").append(std::to_string(world)).append("_").append(name);
}
inline constexpr const char* TemplateSprite = "Terrain/template_block";
inline constexpr const char* FinishArch = "Scenery/finish_arch";
inline constexpr const char* SpriteSetPrefix = "SpriteSets/sprite_set_number_";  // + N + "/sprites/"
inline constexpr const char* SpriteSetSuffix = "/sprites/";
inline constexpr const char* SpriteEdge = "top";
inline constexpr const char* SpriteFill = "inner";
inline constexpr const char* SpriteSlopeCorner = "slope_cnr";
inline constexpr const char* SpriteStepCorner = "step_cn";
inline constexpr const char* SpriteStepCap = "step_cap_mini";
// Sets 0 .. 4: set N (1 .. 4) in the look of world N, set 0 in world 1's. The race screens dress their
// terrain with their world's set (editor key S in the asset layer).
inline constexpr int SpriteSetLast = 4;
// The sets' block sizes, a terrain piece's "width" + "x" + "height" in display units: size A the plain,
// slope and step blocks, B the ramp, C the narrow block. The pieces are drawn to fit them.
inline constexpr char SpriteSetSizeSeparator = 'x';
inline constexpr const char* SpriteSetSizeA = "640x900";
inline constexpr const char* SpriteSetSizeB = "640x320";
inline constexpr const char* SpriteSetSizeC = "320x900";

// ---- HUD, panels, buttons, icons ---------------------------------------------------------------------
inline constexpr const char* HudDial = "HUD/fueldial";
inline constexpr const char* HudNeedle = "HUD/fuelneedle";
inline constexpr const char* HudItemFull = "HUD/item_full";
inline constexpr const char* HudItemEmpty = "HUD/item_empty";
inline constexpr const char* HudClockIcon = "HUD/clock";
inline constexpr const char* HudBannerTitle = "HUD/level_title";
inline constexpr const char* HudLabelBest = "HUD/label_best";
inline constexpr const char* HudLabelTarget = "HUD/label_target";
inline constexpr const char* HudGaugeFrame = "HUD/gauge_frame";
inline constexpr const char* HudGaugeFill = "HUD/gauge_fill";
inline constexpr const char* HudWaiting = "HUD/waiting_opponent";
inline constexpr const char* RatingIconPrefix = "UI/rating";  // + 1 .. 4
inline constexpr const char* RatingShine = "UI/ratingshine";
inline constexpr const char* CheatIconPrefix = "Cheats/icon";    // + 1 .. 4
// The scale each cheat's icon is drawn at; the pictures are sized so that all four show the same size.
inline constexpr float CheatIconScales[4] = {0.8f, 0.8f, 0.35f, 0.35f};
inline constexpr const char* CoinIcon = "UI/coin_icon";
inline constexpr const char* ToastIcon = "Icons/toast_coin";
inline constexpr const char* ToastBackground = "UI/toast";  // the toast banner, 640 x 96: two lines of the toast font
inline constexpr const char* PanelResults = "Panels/results";
inline constexpr const char* PanelPause = "Panels/pause";
inline constexpr const char* PanelFailedTitle = "Panels/failed_title";
inline constexpr const char* PanelFrame = "Panels/label_frame";
inline constexpr const char* PanelTimeLabel = "Panels/label_time";
inline constexpr const char* PanelBestLabel = "Panels/label_best";
inline constexpr const char* PanelNewBestLabel = "Panels/label_new_best";
inline constexpr const char* PanelCheats = "Panels/cheats";
inline constexpr const char* PanelInfo = "Panels/info";
inline constexpr const char* PanelTwoPlayer = "Panels/two_player";
inline constexpr const char* ButtonPause = "Buttons/pause";
inline constexpr const char* ButtonResume = "Buttons/resume";
inline constexpr const char* ButtonRestart = "Buttons/restart";
inline constexpr const char* ButtonLevels = "Buttons/levels";
inline constexpr const char* ButtonMenu = "Buttons/menu";
inline constexpr const char* ButtonUpgrade = "Buttons/upgrade";
inline constexpr const char* ButtonNext = "Buttons/next";
inline constexpr const char* ButtonMusicOn = "Buttons/music_on";
inline constexpr const char* ButtonMusicOff = "Buttons/music_off";
inline constexpr const char* ButtonHelp = "Buttons/help";
inline constexpr const char* ButtonCheats = "Buttons/cheats";
inline constexpr const char* ButtonClose = "Cheats/close";
inline constexpr const char* ButtonBack = "Buttons/back";
inline constexpr const char* ButtonPlay = "Buttons/play";
inline constexpr const char* ButtonShop = "Buttons/shop";
inline constexpr const char* ButtonInfo = "Buttons/info";
inline constexpr const char* ButtonLinks = "Buttons/links";
inline constexpr const char* ButtonTwoPlayer = "Buttons/two_player";
inline constexpr const char* ButtonArrowLeft = "Buttons/arrow_left";
inline constexpr const char* ButtonArrowRight = "Buttons/arrow_right";
inline constexpr const char* ButtonBuy = "Buttons/buy";
inline constexpr const char* ButtonEquip = "Buttons/equip";
inline constexpr const char* ButtonCheatActive = "Cheats/button_active";
inline constexpr const char* ButtonCheatUnlocked = "Cheats/button_on";
inline constexpr const char* ButtonCheatLocked = "Cheats/button_locked";
inline constexpr const char* ButtonLevel = "Buttons/level";
inline constexpr const char* ButtonLevelLocked = "Buttons/level_locked";
inline constexpr const char* LevelBadgeStar = "Buttons/level_star";  // a level button's stars, 30 x 30
inline constexpr const char* ButtonWide = "Buttons/wide";
inline constexpr const char* PageDot = "Buttons/page_dot";
inline constexpr const char* PageDotOn = "Buttons/page_dot_on";
inline constexpr const char* ScrollBar = "UI/scroll_bar";
inline constexpr const char* ScrollThumb = "UI/scroll_thumb";
inline constexpr const char* Sparkle = "UI/sparkle";
inline constexpr const char* Burst = "Particles/burst";

// ---- Screens -------------------------------------------------------------------------------------------
inline constexpr const char* TitleLogo = "Screens/title_logo";
inline constexpr const char* StartupLogo = "Screens/startup_logo";
inline constexpr const char* WorldPicturePrefix = "Screens/world_picture_";  // + 1 .. 4
inline constexpr const char* WorldLocked = "Screens/world_locked";
inline constexpr const char* LevelListHeader = "Screens/level_list_header";
inline constexpr const char* InfoPicturePrefix = "Screens/info_";            // + 1 .. 6
inline constexpr const char* SequencePrefix = "Screens/sequence_";          // + 1 .. 4 (world done)
inline constexpr const char* LinksPicturePrefix = "Screens/link_";          // + 1 .. 3
inline constexpr const char* ShopRow = "Shop/row";
inline constexpr const char* ShopRowSelected = "Shop/row_selected";
inline constexpr const char* ShopOwnedBadge = "Shop/owned_badge";  // 8-frame strip
inline constexpr const char* ShopHeader = "Shop/header";
inline constexpr const char* ShopTabPrefix = "Shop/tab_";  // upgrade, coins, cheats, offers
inline constexpr const char* CoinPackIconPrefix = "Shop/coin_pack_";  // + 1 .. 4
inline constexpr const char* OfferIconPrefix = "Shop/offer_";         // + 1 .. 3

// ---- Fonts and glyphs ------------------------------------------------------------------------------------
inline constexpr const char* FontSmall = "Fonts/small";
inline constexpr const char* FontMedium = "Fonts/medium";
inline constexpr const char* FontLarge = "Fonts/large";
inline constexpr const char* FontDebug = "Fonts/debug";
inline constexpr const char* FontToast = "Fonts/toast";
inline constexpr const char* GlyphDigitsFolder = "Glyphs";
inline constexpr const char* GlyphSignsFolder = "Signs";

// ---- Sounds (audio manager keys) and songs ---------------------------------------------------------------
inline constexpr const char* SoundCrash = "boom";
inline constexpr const char* SoundFinish = "fanfare";
inline constexpr const char* SoundFall = "splashing";
inline constexpr const char* SoundClick = "click";
inline constexpr const char* SoundMenu = "menu";
inline constexpr const char* SoundBack = "back";
inline constexpr const char* SoundCoin = "coin";
inline constexpr const char* SoundGem = "sparkle";
inline constexpr const char* SoundFuel = "power";         // PickupA and PickupB
inline constexpr const char* SoundPower = "gear";       // PickupC, D and E
inline constexpr const char* SoundStar = "zap";
inline constexpr const char* SoundBoost = "whoosh";
inline constexpr const char* SoundForceField = "hum";
inline constexpr const char* SoundSmash = "smash";
inline constexpr const char* SoundBump = "boing";
inline constexpr const char* SoundVent = "vent";
inline constexpr const char* SoundSwing = "clang";
inline constexpr const char* SoundThrust = "thrust";
inline constexpr const char* SoundCarrierArrive = "engine";
inline constexpr const char* SoundCarrierHover = "hover";
inline constexpr const char* SoundCarrierHoverEnd = "hover_end";
inline constexpr const char* SoundItemPrefix = "item_";  // + 0 .. 2, results panel
inline constexpr const char* SoundTime = "time";
inline constexpr const char* SoundBuy = "buy";
inline constexpr const char* SoundEquip = "equip";
inline constexpr const char* SoundRefuse = "refuse";
inline constexpr const char* SoundUnlock = "unlock";
inline constexpr const char* SoundCountdown = "countdown";
inline constexpr const char* SoundWin = "win";
inline constexpr const char* SoundLose = "lose";
inline constexpr const char* SoundToast = "chime";  // a toast's default sound
inline constexpr const char* SongTitle = "title_song";
inline constexpr const char* SongWorldPrefix = "world";  // + 1 .. 4
inline constexpr const char* SongShop = "shop_song";

}  // namespace ZellCore::ContentNames
