# The translation table of every text the player reads: key -> (中文, English).
# Written to content/text/strings.json by make_strings.py.
TEXTS = {
    # Settings
    "menu.settings": ("设置", "SETTINGS"),
    "pause.settings": ("设置", "Settings"),
    "settings.title": ("设置", "Settings"),
    "settings.music": ("音乐音量", "Music volume"),
    "settings.effects": ("音效音量", "Effects volume"),
    "settings.language": ("语言", "Language"),
    "settings.languageName.0": ("中文", "中文"),
    "settings.languageName.1": ("English", "English"),
    "settings.look": ("视角灵敏度", "Look sensitivity"),
    "settings.invertLook": ("反转上下视角", "Invert vertical look"),
    "settings.shadowsLabel": ("阴影", "Shadows"),
    "settings.shadows.0": ("关", "Off"),
    "settings.shadows.1": ("快速", "Fast"),
    "settings.shadows.2": ("完整", "Full"),
    "settings.shadowDetailLabel": ("阴影精度", "Shadow detail"),
    "settings.shadowDetail.0": ("标准", "Standard"),
    "settings.shadowDetail.1": ("高", "High"),
    "settings.fullscreen": ("全屏", "Fullscreen"),
    "settings.vibration": ("手柄振动", "Controller rumble"),
    "settings.close": ("返回", "Back"),
    # Notices
    "notice.unsaved": ("无法保存进度：本次游戏的进度只保存在内存中", "Progress cannot be saved: this session keeps it in memory only"),
    "notice.crashed": ("游戏上次意外停止。报告在 {0}", "The game stopped unexpectedly last time. A report is in {0}"),
}
