// Particle system node: loading, buffers, restart and the dispatch to the platform's renderer.
#include "hgr/ParticleSystem.h"

#include "gr/Context.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/ParticleSystemDescription.h"
#include "hgr/ResourceManager.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Debug.h"

#include <cfloat>

namespace hgr
{

namespace
{

/** A folder name cut to the longest text a path accepts. */
lang::String folderOf(const lang::String& given, const lang::String& fallback)
{
	// An empty given name falls back, so an empty texturePath or shaderPath resolves against the
	// description file's own folder.
	const lang::String& folder = given.length() > 0 ? given : fallback;
	// A longer name keeps only its first MAX_TEXT_LENGTH characters.
	if (folder.length() > io::PathName::MAX_TEXT_LENGTH)
		return folder.substring(0, io::PathName::MAX_TEXT_LENGTH);
	return folder;
}

} // namespace

ParticleSystem::ParticleSystem(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
	const lang::String& texturePath, const lang::String& shaderPath) :
	m_description(new Description)
{
	setClassId(CLASS_PARTICLE_SYSTEM);
	load(context, fileName, manager, texturePath, shaderPath);
}

ParticleSystem::ParticleSystem(const ParticleSystem& other) :
	Visual(other),
	m_description(other.m_description)
{
	// The copy starts restarted: other's particles and run state are not copied only to be dropped.
	allocateBuffers();
	restart();
	// Assigned after restart, which rebuilds the basis from the shared user normal, so the copy
	// keeps other's basis exactly.
	m_basis = other.m_basis;
}

ParticleSystem::~ParticleSystem()
{
	// Releases the primitive first, then every emitter's particle storage, then this node's
	// reference to the shared description, which other copies may still hold.
	m_primitive = nullptr;
	m_emitters.resize(0);
	m_description = nullptr;
}

Node* ParticleSystem::clone() const
{
	return new ParticleSystem(*this);
}

void ParticleSystem::load(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
	const lang::String& texturePath, const lang::String& shaderPath)
{
	setName(fileName);
	// Folder part of fileName, used when a texture or shader path is empty.
	const lang::String folder(io::PathName(fileName).parent().m_path);
	const lang::String textureFolder = folderOf(texturePath, folder);
	const lang::String shaderFolder = folderOf(shaderPath, folder);

	io::FileInputStream in(fileName);
	// Read fills fields key by key, so a throw in read or validate leaves the shared description
	// partly set and stops load before any resource is fetched.
	m_description->read(&in);
	m_description->validate(fileName);

	if (!manager)
		manager = ResourceManager::getDefault(context);
	m_description->texture = manager->getTexture(io::PathName(textureFolder, m_description->textureName).m_path);
	m_description->shader = manager->getShader(io::PathName(shaderFolder, m_description->shaderName).m_path, 0);
	m_description->shader->setTexture("BASEMAP", m_description->texture);

	// Buffer sizes and the frame table come from counts that validate has already checked.
	allocateBuffers();
	restart();
}

void ParticleSystem::allocateBuffers()
{
	// Storage is reserved once, so a simulation can fill the emitters without allocating.
	m_emitters.resize(m_description->systemMaxEmissions);
	for (int i = 0; i < m_emitters.size(); ++i)
	{
		lang::Array<Particle>& particles = m_emitters[i].particles;
		particles.resize(m_description->emissionMaxParticles);
		particles.resize(0);
	}
	// Empties the list again, so no emitter is live until particles are added.
	m_emitters.resize(0);
	m_description->buildFrameCoordinates();
}

void ParticleSystem::restart()
{
	m_time = 0.f;
	m_counter = 0;
	// Far below any time, so the system reads as never rendered; render sets 0 when it draws.
	m_lastRender = -FLT_MAX;
	// Sampled from the value domains, so each restart and each copy may get different stop and
	// life times.
	m_stopTime = m_description->systemStopTime.getRandomFloat();
	m_lifeTime = m_description->systemLifeTime.getRandomFloat();
	m_basis.setBasis(m_description->particleUserNormal);
	m_emitters.resize(0);
}

void ParticleSystem::getShaders(lang::Array<gr::Shader*>& out)
{
	out.add(m_description->shader);
}

void ParticleSystem::render(gr::Context* context, Camera* camera, int pass)
{
	gr::Shader* shader = m_description->shader;
	// A shader bound to another pass draws nothing in this one, and neither does a system without
	// emitters.
	if (!shader || shader->getPass() != pass)
		return;
	if (m_emitters.size() == 0)
		return;
	m_lastRender = 0.f;
	switch (context->getPlatformType())
	{
	case PLATFORM_FIXED_POINT:
		renderFixedPoint(context, camera);
		break;
	case PLATFORM_PROJECTED:
		renderProjected(context, camera);
		break;
	case PLATFORM_SCREEN_SPACE:
		renderScreenSpace(context, camera);
		break;
	default:
		lang::printDebug("Particle systems used but ParticleSystem::render() not implemented on this platform!\n");
		break;
	}
}

int ParticleSystem::particleCapacity() const
{
	// The product is taken in 64 bits, then capped: 2 emissions of 100 particles give 200, while 3
	// of 5000 give 15000, capped to 10922.
	const long long all = (long long)m_description->systemMaxEmissions * m_description->emissionMaxParticles;
	return all < MAX_PARTICLES_PER_PRIMITIVE ? int(all) : MAX_PARTICLES_PER_PRIMITIVE;
}

} // hgr
