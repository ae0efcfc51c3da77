# 50 trigger boxes in 5 lanes of 10; 100 balls without gravity or friction bounce along the
# lanes between two walls, crossing the boxes.
extends "res://frame_clock.gd"

const Gate = preload("res://gate.gd")
var gates := []


func _ready():
	workload = "triggers"
	var mat := PhysicsMaterial.new()
	mat.friction = 0
	mat.bounce = 1
	var wall_shape := BoxShape.new()
	wall_shape.extents = Vector3(1, 2, 12)
	for x in [-31.0, 31.0]:
		var wall := StaticBody.new()
		wall.physics_material_override = mat
		wall.translation = Vector3(x, 0, 0)
		add_shape(wall, wall_shape)
		add_child(wall)
	var gate_shape := BoxShape.new()
	gate_shape.extents = Vector3(1, 1, 1)
	for j in 50:
		var g := Area.new()
		g.set_script(Gate)
		g.translation = Vector3((j % 10) * 5 - 22.5, 0, (j / 10) * 4 - 8)
		add_shape(g, gate_shape)
		add_child(g)
		gates.append(g)
	var ball := SphereShape.new()
	ball.radius = 0.3
	for i in 100:
		var b := RigidBody.new()
		b.physics_material_override = mat
		b.gravity_scale = 0
		b.linear_damp = 0
		b.angular_damp = 0
		b.translation = Vector3((i % 20) * 2.8 - 27, 0, (i / 20) * 4 - 8)
		b.linear_velocity = Vector3(6 if i % 2 else -6, 0, 0)
		add_shape(b, ball)
		add_child(b)


func add_shape(body: Node, shape: Shape):
	var cs := CollisionShape.new()
	cs.shape = shape
	body.add_child(cs)


func check() -> int:
	var s := 0
	for g in gates:
		s += g.events
	return s
