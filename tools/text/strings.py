# The translation table of every text the player reads: key -> (中文, English).
# Written to content/text/strings.json by make_strings.py.
import json as _json
import os as _os
import re as _re

_ACTIONS = [a["name"] for a in _json.load(open(_os.path.join(_os.path.dirname(_os.path.abspath(__file__)), "..", "..",
                                                                "content", "input", "bindings.json"),
                                                   encoding="utf-8"))["actions"]]


def keys_help(zh, en):
    """A text naming the player's keys: <action> becomes {i}, the i-th action's key, and
    <pad:action> {n + i}, its controller button (n actions), as screens/controls.h fills them."""
    def fill(text):
        def one(m):
            pad, name = m.group(1) is not None, m.group(2)
            return "{%d}" % (_ACTIONS.index(name) + (len(_ACTIONS) if pad else 0))
        return _re.sub(r"<(pad:)?([A-Za-z]+)>", one, text)
    return (fill(zh), fill(en))


TEXTS = {
    # Main menu and level selection
    "menu.subtitle": ("钢铁变形  ·  十二个任务", "Twelve missions of steel"),
    "menu.subtitleShort": ("钢铁变形", "Steel that changes shape"),
    "menu.tagline": ("机器人 · 汽车 · 轮船 · 飞机", "Robot. Car. Ship. Plane."),
    "menu.play": ("开始游戏", "PLAY"),
    "menu.moreGames": ("更多游戏", "MORE GAMES"),
    "menu.rateUs": ("给我们评分", "RATE US"),
    "menu.points": ("积分：{0}", "POINTS: {0}"),
    "menu.showcase": ("警用机器人", "POLICE ROBOT"),
    "menu.selectMission": ("选择任务", "SELECT MISSION"),
    "menu.mission": ("任务 {0}", "MISSION {0}"),
    "menu.back": ("返回", "BACK"),
    "menu.loadingTip": ("提示：变形按钮只在变形区域出现。", "Tip: transform buttons appear in the transform zones."),
    "mission.0.name": ("初次出车", "First Drive"),
    "mission.1.name": ("运输车", "Car Carrier"),
    "mission.2.name": ("变形", "Shift"),
    "mission.3.name": ("港口", "Harbour"),
    "mission.4.name": ("起飞", "Take-off"),
    "mission.5.name": ("夹道", "Gauntlet"),
    "mission.6.name": ("武装", "Armed"),
    "mission.7.name": ("巡逻", "Patrol"),
    "mission.8.name": ("空袭", "Air Raid"),
    "mission.9.name": ("峡谷", "Canyon"),
    "mission.10.name": ("护航", "Convoy"),
    "mission.11.name": ("终局", "Finale"),
    # Start-up scenes
    "splash.starting": ("正在启动…", "Starting…"),
    "consent.title": ("隐私与条款", "Privacy & Terms"),
    "consent.body": ("我们只在本机保存你的游戏进度。继续即表示你同意隐私政策和服务条款。",
                     "Your progress is saved on this device only. By continuing you accept the privacy policy and the terms."),
    "consent.privacy": ("隐私政策", "Privacy Policy"),
    "consent.terms": ("服务条款", "Terms"),
    "consent.accept": ("同意", "ACCEPT"),
    "consent.decline": ("拒绝", "DECLINE"),
    "board.title": ("排行榜", "LEADERBOARD"),
    "board.submit": ("提交分数", "SUBMIT SCORE"),
    "board.show": ("查看排行榜", "SHOW LEADERBOARD"),
    "board.logOut": ("退出登录", "LOG OUT"),
    "board.continue": ("继续", "CONTINUE"),
    "board.reminder": ("每日提醒", "DAILY REMINDER"),
    "reminder.gettingReady": ("准备出勤…", "Getting ready…"),
    # The mission's HUD
    "hud.mission": ("任务 {0}", "Mission {0}"),
    "hud.jump": ("跳", "Jump"),
    "hud.shootingMode": ("射击", "Aim"),
    "hud.fire": ("开火", "Fire"),
    "hud.missile": ("导弹", "Missile"),
    "hud.swipeToAim": ("滑动屏幕瞄准", "Swipe to aim"),
    "hud.accelerate": ("油门", "Gas"),
    "hud.brake": ("刹车", "Brake"),
    "hud.handbrake": ("手刹", "Handbrake"),
    "hud.throttleUp": ("加速", "Faster"),
    "hud.throttleDown": ("减速", "Slower"),
    "hud.reduceThrottle": ("减小油门准备降落", "Reduce throttle to land"),
    "hud.toPoliceCar": ("变形: 警车", "Transform: police car"),
    "hud.toSportsCar": ("变形: 跑车", "Transform: sports car"),
    "hud.toRobot": ("变形: 机器人", "Transform: robot"),
    "dialog.ok": ("确定", "OK"),
    "dialog.briefing": ("任务简报", "Mission briefing"),
    # Pause, win, fail, loading
    "pause.title": ("暂停", "Paused"),
    "pause.resume": ("继续", "Resume"),
    # The player's keys and buttons come from the binding table's actions: <jump> is the jump
    # action's key, <pad:jump> its controller button (see keys_help below).
    "pause.keys": keys_help(
        "键盘：走 <forward> <left> <back> <right> / 方向键 · 跳 <jump> · 开火 <fire> / 左 Ctrl · 导弹 <missile> · "
        "射击模式 <shootingMode> · 视角 <lookLeft> <lookRight> <lookUp> <lookDown> · 变形 <transform> · 放弃 <giveUp>\n"
        "汽车 <forward>/<back> 油门/刹车，<left>/<right> 转向，<handbrake> 手刹 · 船 <forward>/<back> 油门滑块，上 前进，"
        "<left>/<right> 转向\n"
        "飞机 上/下 俯仰，左/右 横滚，<left>/<right> 横滚+方向舵，<rudderLeft>/<rudderRight> 方向舵，<forward>/<back> 油门，"
        "<back> / <handbrake> 刹车\n"
        "暂停 Esc / <pause> · 继续 Backspace · 确定 Return · 下一关 N · 重来 F5 · 主页 H · 全屏 F11\n"
        "手柄：左摇杆 移动/转向/横滚/俯仰 · 右摇杆 视角/方向舵 · <pad:jump> 跳 · A 确定 · <pad:handbrake> 手刹 · "
        "<pad:transform> 变形 · <pad:shootingMode> 射击模式 · <pad:fire> 开火 · <pad:missile> 导弹 · "
        "<pad:forward>/<pad:back> 油门（飞机、船），<pad:back> 刹车 · <pad:pause> 暂停 · Back 继续",
        "Keyboard: walk <forward> <left> <back> <right> / arrows · jump <jump> · fire <fire> / left Ctrl · "
        "missile <missile> · shooting mode <shootingMode> · look <lookLeft> <lookRight> <lookUp> <lookDown> · "
        "transform <transform> · give up <giveUp>\n"
        "car <forward>/<back> accelerate/brake, <left>/<right> steer, <handbrake> handbrake · ship <forward>/<back> "
        "throttle slider, Up forward, <left>/<right> steer\n"
        "plane Up/Down pitch, Left/Right roll, <left>/<right> roll + rudder, <rudderLeft>/<rudderRight> rudder, "
        "<forward>/<back> throttle, <back> / <handbrake> brake\n"
        "pause Esc / <pause> · resume Backspace · OK Return · next N · restart F5 · home H · fullscreen F11\n"
        "Controller: left stick move/steer/roll/pitch · right stick look/rudder · <pad:jump> jump · A OK · "
        "<pad:handbrake> handbrake · <pad:transform> transform · <pad:shootingMode> shooting mode · <pad:fire> fire · "
        "<pad:missile> missile · <pad:forward>/<pad:back> throttle (plane, ship), <pad:back> brake · "
        "<pad:pause> pause · Back resume"),
    "screens.restart": ("重来", "Restart"),
    "screens.home": ("主页", "Home"),
    "screens.loading": ("加载中…", "Loading…"),
    "win.title": ("任务完成", "Mission complete"),
    "win.next": ("下一关", "Next mission"),
    "win.allComplete": ("全部任务完成！", "All missions complete!"),
    "win.detail": ("用时 {0} · 本次 {1} 星 · 最佳 {2} 星", "Time {0} · stars {1} of 3 · best {2} of 3"),
    "fail.title": ("任务失败", "Mission failed"),
    "lose.time-up": ("时间到了。", "Time is up."),
    "lose.destroyed": ("你被摧毁了。", "You were destroyed."),
    "lose.crashed": ("你坠毁了。", "You crashed."),
    "lose.water": ("你掉进了水里。", "You fell into the water."),
    "lose.obstacle": ("你撞上了障碍物。", "You hit an obstacle."),
    "lose.left-area": ("你离开了任务区域。", "You left the mission area."),
    "lose.escort-destroyed": ("护送的车辆被摧毁了。", "The vehicle you were escorting was destroyed."),
    "lose.quit": ("你放弃了任务（R）。", "You gave up the mission (R)."),
    "lose.unnamed": ("任务失败。", "Mission failed."),
    # Heads-up display: guidance, the parking count, instruments
    "hud.metres": ("{0} 米", "{0} m"),
    "hud.kilometres": ("{0} 公里", "{0} km"),
    "hud.park.whole": ("整辆车停进车位", "Get the whole vehicle inside the bay"),
    "hud.park.stop": ("在车位里停下", "Stop in the bay"),
    "hud.park.counting": ("停车中…", "Parking…"),
    "hud.speed": ("{0} 公里/时", "{0} km/h"),
    "hud.airspeed": ("空速 {0} 公里/时", "SPD {0} km/h"),
    "hud.altitude": ("高度 {0} 米", "ALT {0} m"),
    "hud.heading": ("航向 {0}° {1}", "HDG {0}° {1}"),
    "hud.compass": ("北,东北,东,东南,南,西南,西,西北", "N,NE,E,SE,S,SW,W,NW"),
    "hud.lowSpeed": ("速度过低", "LOW SPEED"),
    "hud.stall": ("失速！压低机头，加大油门", "STALL! Nose down, throttle up"),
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
    "settings.graphicsLabel": ("画质", "Graphics"),
    "settings.graphics.0": ("低", "Low"),
    "settings.graphics.1": ("高", "High"),
    "settings.renderScaleLabel": ("渲染比例", "Render scale"),
    "settings.renderScale.50": ("50%", "50%"),
    "settings.renderScale.60": ("60%", "60%"),
    "settings.renderScale.70": ("70%", "70%"),
    "settings.renderScale.80": ("80%", "80%"),
    "settings.renderScale.90": ("90%", "90%"),
    "settings.renderScale.100": ("100%", "100%"),
    "settings.fullscreen": ("全屏", "Fullscreen"),
    "settings.vibration": ("手柄振动", "Controller rumble"),
    "settings.close": ("返回", "Back"),
    "settings.controls": ("按键设置", "Controls"),
    "controls.forward": ("前进 / 油门", "Forward / throttle up"),
    "controls.back": ("后退 / 刹车", "Back / brake"),
    "controls.left": ("向左", "Left"),
    "controls.right": ("向右", "Right"),
    "controls.jump": ("跳", "Jump"),
    "controls.handbrake": ("手刹 / 空中刹车", "Handbrake / air brake"),
    "controls.fire": ("开火", "Fire"),
    "controls.missile": ("导弹", "Missile"),
    "controls.shootingMode": ("射击模式", "Shooting mode"),
    "controls.transform": ("变形", "Transform"),
    "controls.rudderLeft": ("方向舵向左", "Rudder left"),
    "controls.rudderRight": ("方向舵向右", "Rudder right"),
    "controls.lookLeft": ("向左看", "Look left"),
    "controls.lookRight": ("向右看", "Look right"),
    "controls.lookUp": ("向上看", "Look up"),
    "controls.lookDown": ("向下看", "Look down"),
    "controls.pause": ("暂停", "Pause"),
    "controls.giveUp": ("放弃任务", "Give up the mission"),
    "controls.pair": ("{0}  ·  {1}", "{0}  ·  {1}"),
    "controls.waiting": ("请按键…", "Press…"),
    "controls.hint": ("{0}：按下新的按键或手柄按钮（Esc / Back 取消）",
                      "{0}: press a key or controller button (Esc / Back cancels)"),
    "controls.bound": ("{0}：{1}", "{0}: {1}"),
    "controls.swapped": ("{0} 原属于“{1}”，“{1}”现在用 {2}", "{0} was used by {1}; {1} now uses {2}"),
    "controls.taken": ("{0} 已用于“{1}”，请换一个", "{0} is already used by {1}; choose another"),
    "controls.kept": ("{0} 有固定用途，请换一个", "{0} has a fixed use here; choose another"),
    "controls.unknown": ("{0} 不能使用，请换一个", "{0} cannot be bound; choose another"),
    "controls.noKey": ("此动作没有键盘按键，请按手柄按钮", "This action has no key; press a controller button"),
    "controls.noButton": ("此动作没有手柄按钮，请按键盘按键", "This action has no controller button; press a key"),
    "controls.resetAll": ("全部恢复默认", "Reset all"),
    "controls.resetDone": ("所有按键已恢复默认", "Every key and button is back to its default"),
    "key.space": ("空格", "Space"),
    "key.left ctrl": ("左 Ctrl", "Left Ctrl"),
    "key.right ctrl": ("右 Ctrl", "Right Ctrl"),
    "key.left shift": ("左 Shift", "Left Shift"),
    "key.right shift": ("右 Shift", "Right Shift"),
    "key.left alt": ("左 Alt", "Left Alt"),
    "key.right alt": ("右 Alt", "Right Alt"),
    "key.up": ("上", "Up"),
    "key.down": ("下", "Down"),
    "key.left": ("左", "Left"),
    "key.right": ("右", "Right"),
    "key.escape": ("Esc", "Esc"),
    "pad.a": ("A", "A"),
    "pad.b": ("B", "B"),
    "pad.x": ("X", "X"),
    "pad.y": ("Y", "Y"),
    "pad.back": ("Back", "Back"),
    "pad.start": ("Start", "Start"),
    "pad.guide": ("主页键", "Guide"),
    "pad.leftstick": ("按左摇杆", "Left stick press"),
    "pad.rightstick": ("按右摇杆", "Right stick press"),
    "pad.leftshoulder": ("LB", "LB"),
    "pad.rightshoulder": ("RB", "RB"),
    "pad.lefttrigger": ("LT", "LT"),
    "pad.righttrigger": ("RT", "RT"),
    "pad.dpup": ("十字键上", "D-pad up"),
    "pad.dpdown": ("十字键下", "D-pad down"),
    "pad.dpleft": ("十字键左", "D-pad left"),
    "pad.dpright": ("十字键右", "D-pad right"),
    "pad.misc1": ("附加键", "Extra button"),
    "pad.paddle1": ("背键 1", "Paddle 1"),
    "pad.paddle2": ("背键 2", "Paddle 2"),
    "pad.paddle3": ("背键 3", "Paddle 3"),
    "pad.paddle4": ("背键 4", "Paddle 4"),
    "pad.touchpad": ("触摸板", "Touchpad"),
    # Notices
    "notice.unsaved": ("无法保存进度：本次游戏的进度只保存在内存中", "Progress cannot be saved: this session keeps it in memory only"),
    "notice.crashed": ("游戏上次意外停止。报告在 {0}", "The game stopped unexpectedly last time. A report is in {0}"),
}
