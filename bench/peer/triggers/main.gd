# 50 trigger boxes in 5 lanes of 10 (more lanes for more); two balls a gate without gravity or
# friction bounce along the lanes between two walls, crossing the boxes.
extends "res://gates.gd"


func _ready():
	workload = "triggers"
	var n := sized(50)
	add_gates_and_walls(n)
	var ball := SphereShape.new()
	ball.radius = 0.3
	for i in 2 * n:
		var b := RigidBody.new()
		b.physics_material_override = bouncy
		b.gravity_scale = 0
		b.linear_damp = 0
		b.angular_damp = 0
		b.translation = mover_start(i)
		b.linear_velocity = Vector3(6 if i % 2 else -6, 0, 0)
		add_shape(b, ball)
		add_child(b)


func check() -> int:
	var s := 0
	for g in gates:
		s += g.events
	return s
