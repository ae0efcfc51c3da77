# The gates of the triggers workload crossed by kinematic balls: one script shuttles them along
# the lanes at 6 m/s each physics step, turning round where the bouncing ones meet the walls.
extends "res://gates.gd"

const LIMIT := 29.7
var movers := []
var speeds := []


func _ready():
	workload = "movers"
	var n := sized(50)
	add_gates_and_walls(n)
	var ball := SphereShape.new()
	ball.radius = 0.3
	for i in 2 * n:
		var b := KinematicBody.new()
		b.translation = mover_start(i)
		add_shape(b, ball)
		add_child(b)
		movers.append(b)
		speeds.append(6.0 if i % 2 else -6.0)


func _physics_process(delta):
	for i in movers.size():
		var at: Vector3 = movers[i].translation
		at.x += speeds[i] * delta
		if abs(at.x) > LIMIT:
			at.x = sign(at.x) * LIMIT
			speeds[i] = -speeds[i]
		movers[i].translation = at
